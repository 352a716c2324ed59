"""Reading the descriptions: `lines` splits a file into statements and blocks, `statements`
reads each into the objects of `declarations`, `fieldtypes` reads the types written in them."""

from .statements import Parser

__all__ = ['Parser']
