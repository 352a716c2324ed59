// Rows every workflow family shares: the delete by name and the list by schema. Internal.
#ifndef ZQ_API_WORKFLOWROWS_H
#define ZQ_API_WORKFLOWROWS_H

#include "api/definitions.h"

namespace zq::api::def {

inline constexpr In kDeleteByNameIn[] = {Name(0, ZQ_FIELD(ZQDeleteByNameArgs, name)),
                                         Number(1, ZQ_FIELD(ZQDeleteByNameArgs, option))};
inline constexpr Plan kDeleteByName{Kind::Delete, kDeleteByNameIn};

// Schema name ("" for none), changed-since time, properties copied; the names list required.
inline constexpr In kListBySchemaIn[] = {
    Name(0, ZQ_FIELD(ZQGetListBySchemaArgs, formName)).OrEmptyText(),
    Whole(1, ZQ_FIELD(ZQGetListBySchemaArgs, timestamp)),
    Copied<DupPropertyList, FreePropertyList>(2, ZQ_FIELD(ZQGetListBySchemaArgs, properties)),
};
inline constexpr Out kListBySchemaOut[] = {NameListOut(3, ZQ_FIELD(ZQNameListReturn, names))};
inline constexpr Rule kListBySchemaRules[] = {Required(3, 105)};
inline constexpr Plan kListBySchema{Kind::List, kListBySchemaIn, kListBySchemaOut,
                                    kListBySchemaRules};

// The read by name's input, and the multiple read's: the names asked for copied, the time.
inline constexpr In kGetByNameIn[] = {Name(0, ZQ_FIELD(ZQGetByNameArgs, name))};
inline constexpr In kMultipleByNamesIn[] = {
    Copied<DupNameList, FreeNameList>(1, ZQ_FIELD(ZQGetMultipleByNamesArgs, names)),
    Whole(0, ZQ_FIELD(ZQGetMultipleByNamesArgs, changedSince)),
};

template <Op Id>
using DeleteByName = Plain<Id, ZQDeleteByNameArgs, ZQStatusReturn, kStatusReturnReply,
                           kDeleteByName>;
template <Op Id>
using ListBySchema = Plain<Id, ZQGetListBySchemaArgs, ZQNameListReturn, kNameListReturnReply,
                           kListBySchema>;

}  // namespace zq::api::def

#endif
