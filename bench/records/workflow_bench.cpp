// The multiple reads of filters (200 filters of 10 mixed actions each) and of character menus
// (1,000 item menus of 20 items): the generated codecs against hand-written libtirpc sequences of
// the records, whose unions go through the library's type codecs.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/records/hand_records.h"

namespace {

namespace hand = zq::bench::hand;

// The record of filters carries 200 * 10 = 2,000 actions and that of menus 1,000 * 20 = 20,000
// items, though only one set of 10 and one of 20 is held in memory. Larger counts must still let
// each encoded record fit in half of the Wire() buffer, which is what RegisterPair gives each
// codec for its comparison.
constexpr u_int kFilters = 200;
constexpr u_int kActions = 10;
constexpr u_int kMenus = 1000;
constexpr u_int kItems = 20;

// The calls follow the wire order, in which the two extra lists come after the status list and not
// beside the other lists. Moving a call changes the bytes and makes RegisterPair end the program.
bool_t HandFilters(XDR *x, ZQGetMultipleFiltersReturn *r) {
  using hand::List;
  using hand::ListList;
  return hand::Control(x, &r->control) && List<xdr_u_char>(x, &r->flags) &&
         List<hand::InlineSlot>(x, &r->names) && List<xdr_u_int>(x, &r->orders) &&
         List<xdr_ZQWorkflowSchemaRef>(x, &r->forms) && List<xdr_u_int>(x, &r->executeMasks) &&
         List<xdr_u_int>(x, &r->enables) && List<xdr_ZQQualifierStruct>(x, &r->qualifiers) &&
         ListList<xdr_ZQFilterAction>(x, &r->actions) &&
         ListList<xdr_ZQFilterAction>(x, &r->elseActions) &&
         List<hand::Counted>(x, &r->helpTexts) && List<xdr_int>(x, &r->timestamps) &&
         List<hand::InlineSlot>(x, &r->owners) && List<hand::InlineSlot>(x, &r->lastChangedBy) &&
         List<hand::Counted>(x, &r->changeDiaries) &&
         ListList<xdr_ZQPropertyValue>(x, &r->properties) && hand::Status(x, &r->status) &&
         List<xdr_u_int>(x, &r->extraNumbers) && List<hand::InlineSlot>(x, &r->extraNames);
}

// Menus and their items go through xdr_ZQCharMenu on the baseline side too, so the ratio for this
// record compares the lists and plain fields around the menus more than the menus themselves.
bool_t HandMenus(XDR *x, ZQGetMultipleCharMenusReturn *r) {
  using hand::List;
  using hand::ListList;
  return hand::Control(x, &r->control) && List<xdr_u_char>(x, &r->flags) &&
         List<hand::InlineSlot>(x, &r->names) && List<xdr_u_int>(x, &r->refreshCodes) &&
         List<xdr_ZQCharMenu>(x, &r->menus) && List<hand::Counted>(x, &r->helpTexts) &&
         List<xdr_int>(x, &r->timestamps) && List<hand::InlineSlot>(x, &r->owners) &&
         List<hand::InlineSlot>(x, &r->lastChangedBy) &&
         List<hand::Counted>(x, &r->changeDiaries) &&
         ListList<xdr_ZQPropertyValue>(x, &r->properties) && hand::Status(x, &r->status);
}

char gText[] = "a text of some length, as a message or a value";
char gServer[] = "server";
char gHelp[] = "help text of a definition, a few words long";

struct Filters {
  std::vector<ZQFlagByte> flags = std::vector<ZQFlagByte>(kFilters, 1);
  std::vector<ZQName> names = std::vector<ZQName>(kFilters);
  std::vector<uint32_t> numbers = std::vector<uint32_t>(kFilters, 500);
  std::vector<ZQCountedString> formNames = {{4, const_cast<char *>("frm")}};
  // The items pointer is filled in by the constructor. Every form points at this member, so the
  // Filters object must stay where it was built.
  ZQCountedStringList formList = {1, nullptr};
  std::vector<ZQWorkflowSchemaRef> forms = std::vector<ZQWorkflowSchemaRef>(kFilters);
  std::vector<ZQQualifierStruct> qualifiers = std::vector<ZQQualifierStruct>(kFilters);
  std::vector<ZQFilterAction> actionItems = std::vector<ZQFilterAction>(kActions);
  std::vector<ZQFilterActionList> actions = std::vector<ZQFilterActionList>(kFilters);
  std::vector<ZQFilterActionList> noActions = std::vector<ZQFilterActionList>(kFilters);
  std::vector<ZQCountedString> helps = std::vector<ZQCountedString>(kFilters);
  std::vector<ZQTimestamp> times = std::vector<ZQTimestamp>(kFilters, 1700000000);
  std::vector<ZQPropertyList> properties = std::vector<ZQPropertyList>(kFilters);

  Filters() {
    formList.items = formNames.data();
    for (u_int i = 0; i < kActions; ++i) {
      ZQFilterAction &a = actionItems[i];
      memset(&a, 0, sizeof a);
      // Ten actions over five cases give two of each kind: 2, 3, 7, 8 and 11. The kind tells which
      // member of u is filled, so the two are set together.
      switch (i % 5) {
        case 0:
          a.kind = 2;
          // The number differs per action: i = 0 gives 10000 and i = 5 gives 10005.
          a.u.message = {2, 10000 + i, gText};
          break;
        case 1:
          a.kind = 3;
          a.u.text = gText;
          break;
        case 2:
          a.kind = 7;
          // The server name is an array inside the union, so the text is copied, cut to the
          // array's size if need be; the statement is a pointer and shares gText.
          snprintf(a.u.sql.server, sizeof a.u.sql.server, "%s", gServer);
          a.u.sql.statement = gText;
          break;
        case 3:
          a.kind = 8;
          // i = 3 gives {3, 4} and i = 8 gives {8, 9}.
          a.u.numbers = {i, i + 1};
          break;
        default:
          // Kind 11 uses the same text member as kind 3, so only the kind tells the two apart.
          a.kind = 11;
          a.u.text = gServer;
      }
    }
    for (u_int i = 0; i < kFilters; ++i) {
      snprintf(names[i], sizeof(ZQName), "Filter name %u", i);
      memset(&forms[i], 0, sizeof forms[i]);
      forms[i].kind = 1;
      // One list with the single name "frm" serves all filters; its length of 4 counts the closing
      // zero.
      forms[i].u.names = reinterpret_cast<ZQNameList *>(&formList);  // the host form
      memset(&qualifiers[i], 0, sizeof qualifiers[i]);
      qualifiers[i].operation = 5;
      qualifiers[i].u.id = 99;
      actions[i] = {kActions, actionItems.data()};
      // The else lists are empty, so each adds no more than its count to the record, while the
      // actions above carry ten items per filter.
      noActions[i] = {0, nullptr};
      helps[i] = {static_cast<uint32_t>(strlen(gHelp) + 1), gHelp};
      properties[i] = {0, nullptr};
    }
  }

  // Fills a record that only points into this object. The same 500s serve as orders, masks,
  // enables and extra numbers, and the filter names also as owners, last changers and extra names,
  // so a change to either vector alters four lists.
  ZQGetMultipleFiltersReturn Result() {
    ZQGetMultipleFiltersReturn r;
    memset(&r, 0, sizeof r);
    hand::SetControl(&r.control);
    r.flags = {kFilters, flags.data()};
    r.names = {kFilters, names.data()};
    r.orders = {kFilters, numbers.data()};
    r.forms = {kFilters, forms.data()};
    r.executeMasks = {kFilters, numbers.data()};
    r.enables = {kFilters, numbers.data()};
    r.qualifiers = {kFilters, qualifiers.data()};
    r.actions = {kFilters, actions.data()};
    r.elseActions = {kFilters, noActions.data()};
    r.helpTexts = {kFilters, helps.data()};
    r.timestamps = {kFilters, times.data()};
    r.owners = {kFilters, names.data()};
    r.lastChangedBy = {kFilters, names.data()};
    r.changeDiaries = {kFilters, helps.data()};
    r.properties = {kFilters, properties.data()};
    r.extraNumbers = {kFilters, numbers.data()};
    r.extraNames = {kFilters, names.data()};
    return r;
  }
};

struct Menus {
  std::vector<ZQFlagByte> flags = std::vector<ZQFlagByte>(kMenus, 1);
  std::vector<ZQName> names = std::vector<ZQName>(kMenus);
  std::vector<uint32_t> codes = std::vector<uint32_t>(kMenus, 1);
  // Only one set of items exists; each menu points at it and codes all 20 again.
  std::vector<ZQCharMenuItem> items = std::vector<ZQCharMenuItem>(kItems);
  std::vector<ZQCharMenu> menus = std::vector<ZQCharMenu>(kMenus);
  std::vector<ZQCountedString> helps = std::vector<ZQCountedString>(kMenus);
  std::vector<ZQTimestamp> times = std::vector<ZQTimestamp>(kMenus, 1700000000);
  std::vector<ZQPropertyList> properties = std::vector<ZQPropertyList>(kMenus);

  Menus() {
    for (u_int i = 0; i < kItems; ++i) {
      memset(&items[i], 0, sizeof items[i]);
      snprintf(items[i].label, sizeof(ZQName), "Item label %u", i);
      // Item type 1 goes with the text member of the value, and all items share one text.
      items[i].value.itemType = 1;
      items[i].value.u.text = gText;
    }
    for (u_int i = 0; i < kMenus; ++i) {
      snprintf(names[i], sizeof(ZQName), "Menu name %u", i);
      memset(&menus[i], 0, sizeof menus[i]);
      // Kind 1 goes with the items member of u; the rest of the menu stays zero from the memset.
      menus[i].kind = 1;
      menus[i].u.items = {kItems, items.data()};
      helps[i] = {static_cast<uint32_t>(strlen(gHelp) + 1), gHelp};
      properties[i] = {0, nullptr};
    }
  }

  // As with the filters, the record borrows its lists, and the menu names stand in for owners and
  // last changers too.
  ZQGetMultipleCharMenusReturn Result() {
    ZQGetMultipleCharMenusReturn r;
    memset(&r, 0, sizeof r);
    hand::SetControl(&r.control);
    r.flags = {kMenus, flags.data()};
    r.names = {kMenus, names.data()};
    r.refreshCodes = {kMenus, codes.data()};
    r.menus = {kMenus, menus.data()};
    r.helpTexts = {kMenus, helps.data()};
    r.timestamps = {kMenus, times.data()};
    r.owners = {kMenus, names.data()};
    r.lastChangedBy = {kMenus, names.data()};
    r.changeDiaries = {kMenus, helps.data()};
    r.properties = {kMenus, properties.data()};
    return r;
  }
};

}  // namespace

int main(int argc, char **argv) {
  // Both objects must live until RunWithRatios returns: the registered benchmarks hold copies of
  // the records, but those copies still point at the lists in here.
  static Filters filters;
  static Menus menus;
  zq::bench::RatioPairs pairs;
  hand::RegisterPair<ZQGetMultipleFiltersReturn, xdr_ZQGetMultipleFiltersReturn_G5d, HandFilters>(
      "MultipleFiltersReturnG5d", filters.Result(), &pairs);
  // Reached only if the filters passed their byte comparison, since a mismatch there exits the
  // process before the menus are registered.
  hand::RegisterPair<ZQGetMultipleCharMenusReturn, xdr_ZQGetMultipleCharMenusReturn_G5b,
                     HandMenus>("MultipleCharMenusReturnG5b", menus.Result(), &pairs);
  return zq::bench::RunWithRatios(argc, argv, pairs);
}
