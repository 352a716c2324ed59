// Name lists inside lists of holders, converted whole for the operations. Internal.
#ifndef ZQ_API_NAMELIST_H
#define ZQ_API_NAMELIST_H

#include "api/zqi.h"

namespace zq::api {

// Convert every holder's list like the exported walks, but never leave the lists in two forms:
// when one fails, the lists the walk did not reach are released by their form and emptied, so
// that the whole list can be released in the target form. 0 or the first error.
int SchemaRefListFromHostWhole(ZQWorkflowSchemaRefList *list);
int ExportItemListToHostWhole(ZQExportItemList *list);

// Release references whose name lists are in the caller's form (slots), as a reply's are once
// converted, when they are not handed over; the holders and the array go too, the list is left
// empty. The host's form is released by the references' codec.
void ReleaseSchemaRefCallerForm(ZQWorkflowSchemaRef *holder);
void ReleaseSchemaRefListCallerForm(ZQWorkflowSchemaRefList *list);

}  // namespace zq::api

#endif
