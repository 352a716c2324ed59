/* Call records of the client-server protocol and their codecs. */
#ifndef ZQ_RECORDS_RECORDS_H
#define ZQ_RECORDS_RECORDS_H

#include "common/zqexport.h"
#include "model/zqapi.h"

/* Layouts and codecs generated from the descriptions beside this header (the .zqd files). */
#include "records/generic_xdr.h"
#include "records/process_xdr.h"
#include "records/transaction_xdr.h"
#include "records/serverinfo_xdr.h"
#include "records/revision_xdr.h"
#include "records/field_xdr.h"
#include "records/fieldlist_xdr.h"
#include "records/entry_xdr.h"
#include "records/schema_xdr.h"
#include "records/newest_xdr.h"
#include "records/multischema_xdr.h"
#include "records/multifield_xdr.h"
#include "records/menu_xdr.h"
#include "records/filter_xdr.h"
#include "records/escalation_xdr.h"
#include "records/overlay_xdr.h"
#include "records/export_xdr.h"
#include "records/activelink_xdr.h"
#include "records/view_xdr.h"
#include "records/namedcontent_xdr.h"
#include "records/objectfile_xdr.h"
#include "records/container_xdr.h"
#include "records/users_xdr.h"
#include "records/assorted_xdr.h"
#include "records/hostcall_xdr.h"
#include "records/batch_xdr.h"
#include "records/hostrecords_xdr.h"
#include "records/althdr_xdr.h"

/* further records */

#endif
