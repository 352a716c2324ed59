// The newest multiple read of containers (1,000 containers of 2 owner objects, 5 references and
// four texts each): the generated codec against a hand-written libtirpc sequence of the record,
// whose reference values go through the library's value codec; encoding, decoding and freeing
// timed apart.
#include <cstdio>
#include <vector>

#include "bench/records/hand_records.h"

namespace {

namespace hand = zq::bench::hand;

// Builds a reply describing 1,000 containers and registers the generated codec and HandContainers
// on it as a pair to compare. The struct Containers owns the data in vectors, and Result fills the
// reply with counts and plain pointers into them, without copying elements. HandContainers codes
// the reply member by member, using list helpers and the small element codecs above it. The
// Containers object therefore has to outlive the benchmark run.
constexpr u_int kContainers = 1000;
constexpr u_int kOwners = 2;
constexpr u_int kReferences = 5;

bool_t HandPermission(XDR *x, ZQPermissionItem *p) {
  return xdr_u_int(x, &p->groupId) && xdr_u_int(x, &p->level);
}

bool_t HandOwner(XDR *x, ZQContainerOwnerObj *o) {
  return xdr_u_int(x, &o->ownerType) && hand::Slot(x, o->ownerName);
}

// Codes the fixed members and then the one arm of the target that its kind selects. The kind has
// to come before the switch, because when decoding it is only known once it has been read. Kinds
// other than 0 and 1 make the whole record fail.
bool_t HandReference(XDR *x, ZQReferenceStruct *r) {
  if (!hand::Text(x, &r->label) || !hand::Text(x, &r->description) ||
      !xdr_u_int(x, &r->referenceType) || !xdr_u_int(x, &r->target.kind))
    return FALSE;
  switch (r->target.kind) {
    case 0:
      return hand::Slot(x, r->target.u.objectName);
    case 1:
      return hand::List<xdr_u_int>(x, &r->target.u.external.ids) &&
             xdr_ZQValue(x, &r->target.u.external.value);
    default:
      return FALSE;
  }
}

bool_t HandContainers(XDR *x, ZQGetMultipleContainersReturn *r) {
  using hand::List;
  using hand::ListList;
  // The reply is laid out in columns: entry i of each per-container list belongs to container i,
  // and ListList serves the columns that hold a list for each container. The order of the calls is
  // the order on the wire, so moving one would change the encoding. The chain stops at the first
  // call that fails.
  return hand::Control(x, &r->control) && List<xdr_u_char>(x, &r->flags) &&
         List<hand::InlineSlot>(x, &r->names) &&
         ListList<HandPermission>(x, &r->firstPermissions) &&
         ListList<HandPermission>(x, &r->permissions) && ListList<xdr_u_int>(x, &r->ids) &&
         ListList<HandOwner>(x, &r->ownerObjects) && List<hand::Counted>(x, &r->labels) &&
         List<hand::Counted>(x, &r->descriptions) && List<xdr_u_int>(x, &r->containerTypes) &&
         ListList<HandReference>(x, &r->references) && List<hand::Counted>(x, &r->helpTexts) &&
         List<xdr_int>(x, &r->timestamps) && List<hand::InlineSlot>(x, &r->owners) &&
         List<hand::InlineSlot>(x, &r->lastChangedBy) &&
         List<hand::Counted>(x, &r->changeDiaries) &&
         ListList<xdr_ZQPropertyValue>(x, &r->properties) && hand::Status(x, &r->status);
}

// Writable arrays rather than string literals, because the structs and the function Counted take a
// plain char pointer.
char gLabel[] = "label of a container";
char gDescription[] = "a description of what the container groups, a few words long";
char gHelp[] = "help text of a definition, a few words long";
char gDiary[] = "diary: created by the benchmark";
char gReferenceLabel[] = "reference label";
char gEmpty[] = "";
char gValue[] = "a referenced value";

// The per-container columns have 1,000 entries, but the lists in them point at a few shared items:
// 5,000 references are encoded from five stored structs. The vectors must not grow after the
// constructor has taken their addresses. A copy of this object would still point into the
// original's vectors.
struct Containers {
  std::vector<ZQFlagByte> flags = std::vector<ZQFlagByte>(kContainers, 1);
  std::vector<ZQName> names = std::vector<ZQName>(kContainers);
  std::vector<ZQPermissionItem> permissionItems = {{1, 1}, {2, 2}};
  std::vector<ZQPermissionList> noPermissions = std::vector<ZQPermissionList>(kContainers);
  std::vector<ZQPermissionList> permissions = std::vector<ZQPermissionList>(kContainers);
  std::vector<ZQNumericId> idItems = {536870913, 536870914};
  std::vector<ZQNumericIdList> ids = std::vector<ZQNumericIdList>(kContainers);
  std::vector<ZQContainerOwnerObj> ownerItems = std::vector<ZQContainerOwnerObj>(kOwners);
  std::vector<ZQContainerOwnerObjList> owners = std::vector<ZQContainerOwnerObjList>(kContainers);
  std::vector<ZQCountedString> labels = std::vector<ZQCountedString>(kContainers);
  std::vector<ZQCountedString> descriptions = std::vector<ZQCountedString>(kContainers);
  std::vector<ZQCountedString> helps = std::vector<ZQCountedString>(kContainers);
  std::vector<ZQCountedString> diaries = std::vector<ZQCountedString>(kContainers);
  std::vector<uint32_t> types = std::vector<uint32_t>(kContainers, 2);
  std::vector<ZQNumericId> referenceIds = {1000, 1001, 1002};
  std::vector<ZQReferenceStruct> referenceItems = std::vector<ZQReferenceStruct>(kReferences);
  std::vector<ZQReferenceList> references = std::vector<ZQReferenceList>(kContainers);
  std::vector<ZQTimestamp> times = std::vector<ZQTimestamp>(kContainers, 1700000000);
  std::vector<ZQPropertyList> properties = std::vector<ZQPropertyList>(kContainers);

  static ZQCountedString Counted(char *text) {
    // The count includes the terminating zero: "label of a container" has 20 characters and gets a
    // count of 21.
    return {static_cast<uint32_t>(strlen(text) + 1), text};
  }

  Containers() {
    for (u_int i = 0; i < kOwners; ++i) {
      ownerItems[i].ownerType = i + 1;
      snprintf(ownerItems[i].ownerName, sizeof(ZQName), "Owner object %u", i);
    }
    // names, integer values and text values in turn
    for (u_int i = 0; i < kReferences; ++i) {
      ZQReferenceStruct &r = referenceItems[i];
      // Clearing the struct also sets the target kind to 0, which the object-name case below
      // relies on, as it continues without setting a kind.
      memset(&r, 0, sizeof r);
      r.label = gReferenceLabel;
      r.description = i % 2 ? gEmpty : gDescription;
      r.referenceType = 32783 + i;
      // With five references, indexes 0 and 3 name an object, 1 and 4 carry an integer value and 2
      // carries a text.
      if (i % 3 == 0) {
        snprintf(r.target.u.objectName, sizeof(ZQName), "Referenced object %u", i);
        continue;
      }
      r.target.kind = 1;
      // The external references all point at the same three ids.
      r.target.u.external.ids = {static_cast<u_int>(referenceIds.size()), referenceIds.data()};
      if (i % 3 == 1) {
        r.target.u.external.value.kind = 2;
        r.target.u.external.value.u.integer = static_cast<int32_t>(i);
      } else {
        r.target.u.external.value.kind = 4;
        r.target.u.external.value.u.text = gValue;
      }
    }
    // Fills entry i of the columns. Only the container name differs from one container to the
    // next; the lists and texts are the same for all of them.
    for (u_int i = 0; i < kContainers; ++i) {
      snprintf(names[i], sizeof(ZQName), "Container name %u", i);
      // A count of zero with a null pointer, so this column contributes 1,000 empty lists.
      noPermissions[i] = {0, nullptr};
      permissions[i] = {static_cast<u_int>(permissionItems.size()), permissionItems.data()};
      ids[i] = {static_cast<u_int>(idItems.size()), idItems.data()};
      owners[i] = {kOwners, ownerItems.data()};
      labels[i] = Counted(gLabel);
      descriptions[i] = Counted(gDescription);
      helps[i] = Counted(gHelp);
      diaries[i] = Counted(gDiary);
      references[i] = {kReferences, referenceItems.data()};
      properties[i] = {0, nullptr};
    }
  }

  ZQGetMultipleContainersReturn Result() {
    ZQGetMultipleContainersReturn r;
    // Nothing below fills the status member, so it keeps the zeroes written here.
    memset(&r, 0, sizeof r);
    hand::SetControl(&r.control);
    r.flags = {kContainers, flags.data()};
    r.names = {kContainers, names.data()};
    r.firstPermissions = {kContainers, noPermissions.data()};
    r.permissions = {kContainers, permissions.data()};
    r.ids = {kContainers, ids.data()};
    r.ownerObjects = {kContainers, owners.data()};
    r.labels = {kContainers, labels.data()};
    r.descriptions = {kContainers, descriptions.data()};
    r.containerTypes = {kContainers, types.data()};
    r.references = {kContainers, references.data()};
    r.helpTexts = {kContainers, helps.data()};
    r.timestamps = {kContainers, times.data()};
    // This column and the next reuse the container names, so the same 1,000 strings are encoded
    // three times.
    r.owners = {kContainers, names.data()};
    r.lastChangedBy = {kContainers, names.data()};
    r.changeDiaries = {kContainers, diaries.data()};
    r.properties = {kContainers, properties.data()};
    return r;
  }
};

}  // namespace

int main(int argc, char **argv) {
  // Static storage keeps the vectors alive for the whole run; the reply from Result holds only
  // pointers into them.
  static Containers containers;
  zq::bench::RatioPairs pairs;
  hand::RegisterPair<ZQGetMultipleContainersReturn, xdr_ZQGetMultipleContainersReturn_G5b,
                     HandContainers>("MultipleContainersReturnG5b", containers.Result(), &pairs,
                                     true);
  return zq::bench::RunWithRatios(argc, argv, pairs);
}
