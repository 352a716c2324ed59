// The multiple-field read result with 500 fields of mixed data types (mappings, defaults, two
// permission lists, limits, displays, properties): the generated codec against a hand-written
// libtirpc sequence of the record, whose unions go through the library's type codecs.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/records/hand_records.h"

namespace {

namespace hand = zq::bench::hand;

constexpr u_int kFields = 500;

bool_t Permission(XDR *x, ZQPermissionItem *p) {
  return xdr_u_int(x, &p->groupId) && xdr_u_int(x, &p->level);
}
bool_t Instance(XDR *x, ZQDisplayInstance *d) {
  return xdr_u_int(x, &d->viewId) && hand::Properties(x, &d->properties);
}
// The instances are a pointer and a count named differently from the items and count that
// hand::List expects, so xdr_array is called directly, with Instance for each element.
bool_t Display(XDR *x, ZQDisplayInstanceList *d) {
  return hand::Properties(x, &d->common) &&
         xdr_array(x, reinterpret_cast<char **>(&d->instances), &d->instancesCount, hand::kNoMax,
                   sizeof(ZQDisplayInstance), reinterpret_cast<xdrproc_t>(Instance));
}

// The order of the calls is the order on the wire, and the first call that fails ends the chain.
// Names and owners are fixed slots in memory but go out as strings through InlineSlot, which has
// nothing to release in free mode; the array around them is freed by xdr_array.
bool_t HandResult(XDR *x, ZQGetMultipleFieldsReturn *r) {
  using hand::List;
  using hand::ListList;
  return hand::Control(x, &r->control) && List<xdr_u_char>(x, &r->flags) &&
         List<xdr_u_int>(x, &r->fieldIds) && List<hand::InlineSlot>(x, &r->names) &&
         List<xdr_ZQFieldMapping>(x, &r->mappings) && List<xdr_u_int>(x, &r->dataTypes) &&
         List<xdr_u_int>(x, &r->options) && List<xdr_u_int>(x, &r->createModes) &&
         List<xdr_u_int>(x, &r->fourths) && List<xdr_ZQValue>(x, &r->defaultValues) &&
         ListList<Permission>(x, &r->firstPermissions) &&
         ListList<Permission>(x, &r->permissions) && List<xdr_ZQFieldLimit>(x, &r->limits) &&
         List<Display>(x, &r->displays) && List<hand::Counted>(x, &r->helpTexts) &&
         List<xdr_int>(x, &r->timestamps) && List<hand::InlineSlot>(x, &r->owners) &&
         List<hand::InlineSlot>(x, &r->lastChangedBy) &&
         List<hand::Counted>(x, &r->changeDiaries) &&
         ListList<xdr_ZQPropertyValue>(x, &r->properties) && hand::Status(x, &r->status);
}

// Every list has one item per field; the items stay alive for the whole run.
struct Data {
  std::vector<ZQFlagByte> flags;
  std::vector<ZQNumericId> ids;
  std::vector<ZQName> names, owners;
  std::vector<ZQFieldMapping> mappings;
  std::vector<uint32_t> dataTypes, options, modes, fourths;
  std::vector<ZQValue> defaults;
  std::vector<ZQPermissionItem> permissionItems;
  std::vector<ZQPermissionList> firstPermissions, permissions;
  std::vector<ZQFieldLimit> limits;
  std::vector<ZQPropertyValue> propertyItems;
  std::vector<ZQPropertyList> properties;
  std::vector<ZQDisplayInstance> instances;
  std::vector<ZQDisplayInstanceList> displays;
  std::vector<ZQCountedString> helps;
  std::vector<ZQTimestamp> times;
  std::vector<ZQName> enumNames;
  // Defaults, character limits and one property value point at this array inside the object, so a
  // copied or moved Data would still point into the old one.
  char text[32] = "a character pattern";
  char help[64] = "help text of a field, a few words long";
  char empty[1] = "";

  // Every vector gets its final size here and none grows later, so the data() and element pointers
  // taken in the body stay valid.
  Data()
      : flags(kFields, 1), ids(kFields), names(kFields), owners(kFields), mappings(kFields),
        dataTypes(kFields), options(kFields, 1), modes(kFields, 2), fourths(kFields, 0),
        defaults(kFields), permissionItems(2), firstPermissions(kFields), permissions(kFields),
        limits(kFields), propertyItems(2), properties(kFields), instances(kFields),
        displays(kFields), helps(kFields), times(kFields), enumNames(3) {
    permissionItems[0] = {3, 1};
    permissionItems[1] = {12, 2};
    propertyItems[0].propertyId = 20;
    propertyItems[0].value.kind = 2;
    propertyItems[0].value.u.integer = 7;
    propertyItems[1].propertyId = 21;
    propertyItems[1].value.kind = 4;
    propertyItems[1].value.u.text = text;
    for (u_int i = 0; i < 3; ++i) snprintf(enumNames[i], sizeof(ZQName), "choice-%u", i);
    for (u_int i = 0; i < kFields; ++i) {
      ids[i] = 536870913 + i;
      snprintf(names[i], sizeof(ZQName), "Field name %u", i);
      snprintf(owners[i], sizeof(ZQName), "owner-%u", i % 7);
      // What the switch below does not set stays zero or null: enumeration and date fields keep a
      // default value of kind 0.
      memset(&mappings[i], 0, sizeof(ZQFieldMapping));
      memset(&defaults[i], 0, sizeof(ZQValue));
      memset(&limits[i], 0, sizeof(ZQFieldLimit));
      // Every third field is of kind 1 and carries no join. Field 3 is of kind 1; field 5 is of
      // kind 2 with the join {1, 1005}.
      mappings[i].kind = i % 3 == 0 ? 1 : 2;
      if (mappings[i].kind == 2) mappings[i].u.join = {i % 2, 1000 + i};
      // The four data types take turns, so 500 fields hold 125 of each. Each case must fill the
      // arm of the limit's union that belongs to its data type, and a default only where it also
      // sets the kind.
      switch (i % 4) {
        case 0:  // integer
          dataTypes[i] = 2;
          limits[i].u.integer = {0, 100};
          defaults[i].kind = 2;
          defaults[i].u.integer = static_cast<int32_t>(i);
          break;
        case 1:  // character
          dataTypes[i] = 4;
          limits[i].u.character.numberA = 255;
          snprintf(limits[i].u.character.name, sizeof(ZQName), "pattern-%u", i);
          limits[i].u.character.text = text;
          defaults[i].kind = 4;
          defaults[i].u.text = text;
          break;
        case 2:  // enumeration of names
          dataTypes[i] = 6;
          limits[i].u.enumeration.style = 1;
          limits[i].u.enumeration.u.names = {3, enumNames.data()};
          break;
        default:  // date
          dataTypes[i] = 13;
          limits[i].u.date = {-1000, 1000};
      }
      // Repeats the type as the tag of the limit, so that it agrees with the arm of u filled
      // above: 2 integer, 4 character, 6 enumeration, 13 date.
      limits[i].dataType = dataTypes[i];
      firstPermissions[i] = {0, nullptr};
      // All fields share the same two items; each is still coded once per field, so 500 fields put
      // 1,000 permissions on the wire. The property lists below share their items in the same way.
      permissions[i] = {2, permissionItems.data()};
      properties[i] = {2, propertyItems.data()};
      instances[i].viewId = 536870912 + i % 5;
      instances[i].properties = {2, propertyItems.data()};
      displays[i].common = {2, propertyItems.data()};
      displays[i].instancesCount = 1;
      displays[i].instances = &instances[i];
      // The length is that of the text with its closing zero, 38 + 1 = 39 bytes, and not the 64
      // bytes of the array.
      helps[i] = {static_cast<uint32_t>(strlen(help) + 1), help};
      times[i] = 1700000000 + static_cast<int32_t>(i);
    }
  }

  // Builds a record that owns nothing: its lists point into this object, which therefore has to
  // outlive every use of the result.
  ZQGetMultipleFieldsReturn Result() {
    ZQGetMultipleFieldsReturn r;
    memset(&r, 0, sizeof r);
    hand::SetControl(&r.control);
    r.flags = {kFields, flags.data()};
    r.fieldIds = {kFields, ids.data()};
    r.names = {kFields, names.data()};
    r.mappings = {kFields, mappings.data()};
    r.dataTypes = {kFields, dataTypes.data()};
    r.options = {kFields, options.data()};
    r.createModes = {kFields, modes.data()};
    r.fourths = {kFields, fourths.data()};
    r.defaultValues = {kFields, defaults.data()};
    r.firstPermissions = {kFields, firstPermissions.data()};
    r.permissions = {kFields, permissions.data()};
    r.limits = {kFields, limits.data()};
    r.displays = {kFields, displays.data()};
    r.helpTexts = {kFields, helps.data()};
    r.timestamps = {kFields, times.data()};
    r.owners = {kFields, owners.data()};
    // The owners serve a second time here, and the help texts serve as change diaries below; on
    // the wire they are coded in full again.
    r.lastChangedBy = {kFields, owners.data()};
    r.changeDiaries = {kFields, helps.data()};
    r.properties = {kFields, properties.data()};
    return r;
  }
};

}  // namespace

int main(int argc, char **argv) {
  static Data data;
  zq::bench::RatioPairs pairs;
  // The record is encoded with both codecs before anything is registered, and the process exits
  // with status 1 if the sizes or bytes differ. A change to HandResult or to Data therefore shows
  // here first.
  hand::RegisterPair<ZQGetMultipleFieldsReturn, xdr_ZQGetMultipleFieldsReturn_G5d, HandResult>(
      "MultipleFieldsReturnG5d", data.Result(), &pairs);
  return zq::bench::RunWithRatios(argc, argv, pairs);
}
