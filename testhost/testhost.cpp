/*
 * Builds a table of C function pointers and answers the calls made through it. Each table function
 * is a small trampoline that forwards to the one Host; for procedures and services,
 * Host::OnProcedure logs the call, runs the slot's handler if one is bound, then writes the echo
 * and status list. Permission and XDR calls get preset answers. Reset brings the table, bindings,
 * answers, log and stores back to their starting state. The log has its own mutex, while bindings
 * and answers are read without a lock, so set them up before other threads call.
 */
#include "testhost/testhost.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace zq::testhost {

namespace {

// The host the trampolines reach, made when the program loads.
Host &gHost = Host::Instance();

// The procedures of the numbered operations, one slot each.
constexpr uint16_t kProcedureSlots[] = {
    1528, 1529, 1530, 1531, 1532, 1533, 1534, 1535, 1537,                    // entries
    1538, 1539, 1540, 1541, 1542,                                            // schemas
    1543, 1544, 1545, 1546, 1547, 1548, 1549,                                // fields
    1550, 1551, 1552, 1553, 1554,                                            // menus
    1555, 1556, 1557, 1558, 1559,                                            // filters
    1560, 1561, 1562, 1563, 1564,                                            // escalations
    1565, 1566, 1567, 1568, 1569, 1570,                                      // active links
    1571, 1572, 1573, 1574, 1575, 1577, 1585, 1586, 1587,                    // admin
    1593, 1594, 1595, 1596, 1597, 1603, 1605, 1606, 1607, 1608, 1609,        // views, containers
    1624, 1625, 1626, 1627, 1628, 1629, 1630, 1631,                          // multiple reads
    1650, 1651, 1652, 1653, 1654, 1658, 1659, 1666, 1728, 1729,              // the newest
};
// Host services: the ones taking (arguments, result) and those with a null third argument.
constexpr uint16_t kTwoArgServices[] = {1682, 1683, 1684, 1694, 1697, 1698, 1699};
// These slots are filled with Procedure trampolines too, so the log shows them as Kind::Procedure,
// not Kind::Service.
constexpr uint16_t kThreeArgServices[] = {1681, 1685, 1687, 1688, 1689, 1690, 1691, 1692, 1693,
                                          1695, 1696, 1700, 1701, 1702, 1703, 1704, 1705, 1706,
                                          1707};

// A table function gets no slot number from its caller, so the template makes a separate function
// for each slot with the number built in.
template <uint16_t Slot>
uint32_t Procedure(void *args, void *result, void *third) {
  return gHost.OnProcedure(Slot, args, result, third, true);
}
template <uint16_t Slot>
uint32_t Service(void *args, void *result) {
  return gHost.OnProcedure(Slot, args, result, nullptr, false);
}

// Turns a slot list into an array of trampolines in the same order: element 0 for kProcedureSlots
// is &Procedure<1528>. BuildTable relies on the matching indexes.
template <const auto &Slots, size_t... I>
constexpr auto Procedures(std::index_sequence<I...>) {
  return std::array<ZQHostProcedure, sizeof...(I)>{&Procedure<Slots[I]>...};
}
template <const auto &Slots, size_t... I>
constexpr auto Services(std::index_sequence<I...>) {
  return std::array<ZQHostService, sizeof...(I)>{&Service<Slots[I]>...};
}

void Begin(uint32_t one, uint32_t operation) {
  gHost.OnBegin(one, operation);
}
void End(uint32_t one) {
  gHost.OnEnd(one);
}
void Version(ZQInterfaceVersionRecord *record) {
  gHost.OnVersion(record);
}
uint32_t Permission(uint32_t operation) {
  return gHost.OnPermission(operation);
}
template <uint16_t Slot>
bool_t XdrGuard(XDR *stream, void *object) {
  return gHost.OnXdr(Slot, stream, object, 0, nullptr);
}
bool_t XdrOpaque(XDR *stream, void *data, u_int length) {
  return gHost.OnXdr(slot::kXdrOpaque, stream, data, length, nullptr);
}
bool_t XdrString(XDR *stream, char **text, u_int maximum) {
  return gHost.OnXdr(slot::kXdrString, stream, text, maximum, nullptr);
}
// The log gets the maximum as its number and the address of the length, not the length itself.
bool_t XdrBytes(XDR *stream, char **bytes, u_int *length, u_int maximum) {
  return gHost.OnXdr(slot::kXdrBytes, stream, bytes, maximum, length);
}

template <class F>
void Put(ZQHostTable &table, uint16_t slot, F function) {
  // The cast drops the signature, so the compiler no longer checks that a function suits its slot;
  // the caller must cast back to the exact type.
  table.entries[slot].function = reinterpret_cast<void (*)(void)>(function);
}

}  // namespace

// Going through bytes gives a deep copy that does not depend on the caller's record. encoded_
// turns true once the record encodes, even if decoding then fails and record_ stays null.
Snapshot::Snapshot(Codec codec, size_t size, const void *record) : codec_(codec) {
  auto bytes = Encode(codec, record);
  if (!bytes) return;
  encoded_ = true;
  bytes_ = std::move(*bytes);
  record_ = std::calloc(1, size);
  if (record_ == nullptr) std::abort();
  // Decode has already released the members it made, so only the outer block is freed.
  if (!Decode(codec, bytes_, record_)) {
    std::free(record_);
    record_ = nullptr;
  }
}

Snapshot::~Snapshot() {
  if (record_ == nullptr) return;
  // Members go first, because the codec has to read the record to find them.
  ReleaseDecoded(codec_, record_);
  std::free(record_);
}

std::span<const uint16_t> ProcedureSlots() {
  return kProcedureSlots;
}

std::span<const uint16_t> ServiceSlots(bool threeArgs) {
  if (threeArgs) return kThreeArgServices;
  return kTwoArgServices;
}

Host &Host::Instance() {
  static Host host;
  return host;
}

Host::Host() {
  Reset();
}

void Host::BuildTable() {
  std::memset(&table_, 0, sizeof table_);
  // Entry 0 carries the version number, not a function; SetVersion changes it until the next
  // Reset.
  table_.entries[0].version = 20;
  static constexpr auto procedures =
      Procedures<kProcedureSlots>(std::make_index_sequence<std::size(kProcedureSlots)>());
  static constexpr auto two =
      Services<kTwoArgServices>(std::make_index_sequence<std::size(kTwoArgServices)>());
  static constexpr auto three =
      Procedures<kThreeArgServices>(std::make_index_sequence<std::size(kThreeArgServices)>());
  for (size_t i = 0; i < procedures.size(); ++i) Put(table_, kProcedureSlots[i], procedures[i]);
  for (size_t i = 0; i < two.size(); ++i) Put(table_, kTwoArgServices[i], two[i]);
  for (size_t i = 0; i < three.size(); ++i) Put(table_, kThreeArgServices[i], three[i]);
  Put(table_, slot::kBeginCall, &Begin);
  Put(table_, slot::kEndCall, &End);
  Put(table_, slot::kInterfaceVersion, &Version);
  Put(table_, slot::kPermission, &Permission);
  Put(table_, slot::kXdrOpaque, &XdrOpaque);
  Put(table_, slot::kXdrString, &XdrString);
  Put(table_, slot::kXdrGuardOff, &XdrGuard<slot::kXdrGuardOff>);
  Put(table_, slot::kXdrGuardOn, &XdrGuard<slot::kXdrGuardOn>);
  Put(table_, slot::kXdrBytes, &XdrBytes);
}

void Host::Reset() {
  // Rebuilding the table also undoes SetVersion and Remove.
  BuildTable();
  for (Binding &b : bindings_) b = Binding{};
  // An answer of 1 lets bound handlers run; OnProcedure skips the handler when it is 0.
  answers_.fill(1);
  for (auto &r : replyStatus_) r.clear();
  echo_.reset();
  permission_.store(1);
  xdrAnswer_.store(TRUE);
  charsetHow_ = CharsetAnswer::Text;
  charsetText_ = "UTF-8";
  logging_.store(true);
  ClearCalls();
  Binding info;
  info.statusOffset = offsetof(ServerInfoReply, status);
  info.echo = true;
  info.handler = [this](const Call &, void *args, void *result) {
    return AnswerServerInfo(*static_cast<const ServerInfoArgs *>(args),
                            *static_cast<ServerInfoReply *>(result));
  };
  // This has to follow the loop that empties the bindings, which would otherwise wipe it.
  Bind(slot::kServerInfo, std::move(info));
  entries_.Clear();
  definitions_.Clear();
  // The resolver survives a reset. During construction there is none yet, and the entry codec
  // stays null until SetCodecResolver.
  if (resolver_) entries_.SetCodec(CodecOf("ZQFieldValueList"));
}

void Host::SetVersion(uint32_t version) {
  table_.entries[0].version = version;
}

void Host::Remove(uint16_t slot) {
  table_.entries[slot].function = nullptr;
}

void Host::Bind(uint16_t slot, Binding binding) {
  bindings_[slot] = std::move(binding);
}

void Host::SetReplyStatus(uint16_t slot, std::vector<StatusSpec> entries) {
  // An empty list turns the override off, and the handler's own status stays.
  replyStatus_[slot] = std::move(entries);
}

void Host::SetEcho(uint32_t first, uint32_t second) {
  echo_ = std::make_pair(first, second);
}

void Host::SetCharset(CharsetAnswer how, std::string text) {
  charsetHow_ = how;
  charsetText_ = std::move(text);
}

void Host::SetCodecResolver(std::function<Codec(const char *)> resolver) {
  resolver_ = std::move(resolver);
  // RecordBinding looks its codec up when it is called, so a resolver set later does not change
  // bindings already made.
  entries_.SetCodec(CodecOf("ZQFieldValueList"));
}

Codec Host::CodecOf(const char *typeName) const {
  return resolver_ ? resolver_(typeName) : nullptr;
}

std::vector<Call> Host::Calls() const {
  std::lock_guard<std::mutex> hold(logLock_);
  // The copies share their snapshots, while args and result remain the caller's addresses, good
  // only as long as the caller keeps those records.
  return calls_;
}

std::vector<Call> Host::CallsOf(uint16_t slot) const {
  std::lock_guard<std::mutex> hold(logLock_);
  std::vector<Call> some;
  for (const Call &c : calls_) {
    if (c.slot == slot) some.push_back(c);
  }
  return some;
}

void Host::ClearCalls() {
  std::lock_guard<std::mutex> hold(logLock_);
  calls_.clear();
}

void Host::Log(Call call) {
  call.thread = std::this_thread::get_id();
  std::lock_guard<std::mutex> hold(logLock_);
  calls_.push_back(std::move(call));
}

void Host::WriteReply(uint16_t slot, const void *args, void *result) {
  const Binding &b = bindings_[slot];
  if (b.echo) {
    auto *echo = static_cast<ZQCallContextRecord *>(result);
    const auto *sent = static_cast<const ZQCallContextRecord *>(args);
    // The echo carries the caller's pointers back, as a host's does: nothing may release them.
    std::memcpy(static_cast<void *>(echo), sent, sizeof *echo);
    // After SetEcho(7, 9) the reply carries 7 and 9 in these two members; without it they repeat
    // what was sent.
    echo->firstNumber = echo_ ? echo_->first : sent->firstNumber;
    echo->time = static_cast<ZQTimestamp>(echo_ ? echo_->second : static_cast<uint32_t>(sent->time));
  }
  // This runs after the handler, so a configured status list replaces the one the handler wrote.
  // An offset of SIZE_MAX means the binding has no status list to fill.
  if (b.statusOffset != SIZE_MAX && !replyStatus_[slot].empty()) {
    auto *status = reinterpret_cast<ZQStatusList *>(static_cast<char *>(result) + b.statusOffset);
    *status = StatusList(replyStatus_[slot]);
  }
}

uint32_t Host::AnswerServerInfo(const ServerInfoArgs &args, ServerInfoReply &reply) const {
  if (charsetHow_ == CharsetAnswer::Fail) return 0;
  // Both cases succeed and leave reply.items untouched.
  if (charsetHow_ == CharsetAnswer::NoItems || args.requests.count == 0) return 1;
  const uint32_t n = args.requests.count;
  auto *items = static_cast<ZQServerInfoItem *>(std::calloc(n, sizeof(ZQServerInfoItem)));
  if (items == nullptr) std::abort();
  for (uint32_t i = 0; i < n; ++i) {
    // The reply has one item per request, in the same order. A request for some other number
    // followed by kCharsetItem gives one item with only its number set, then one with the charset
    // value.
    items[i].number = args.requests.items[i];
    if (items[i].number != kCharsetItem) continue;  // other items: no value
    if (charsetHow_ == CharsetAnswer::NotText) {
      items[i].value.kind = 2;  // an integer
      items[i].value.u.integer = 65;
    } else {
      items[i].value.kind = 4;  // a character text
      items[i].value.u.text = HeapText(charsetText_);
    }
  }
  reply.items = ZQServerInfoList{n, items};
  return 1;
}

uint32_t Host::OnProcedure(uint16_t slot, void *args, void *result, void *third, bool threeArgs) {
  const Binding &b = bindings_[slot];
  Call call;
  call.slot = slot;
  call.kind = threeArgs ? Kind::Procedure : Kind::Service;
  call.thirdNull = third == nullptr;
  call.args = args;
  call.result = result;
  // The snapshot is taken and logged before the handler runs, so it shows the arguments as sent,
  // and calls the handler makes in turn come later in the log. Without a codec only the addresses
  // are kept.
  if (logging_.load(std::memory_order_relaxed)) {
    if (b.argsCodec != nullptr) call.snapshot = std::make_shared<Snapshot>(b.argsCodec, b.argsSize, args);
    Log(call);
  }
  uint32_t answer = answers_[slot];
  // A preset 0 skips the handler, but WriteReply still runs, so a failing call can carry an echo
  // and a status list.
  if (answer != 0 && b.handler) answer = b.handler(call, args, result);
  WriteReply(slot, args, result);
  return answer;
}

void Host::OnBegin(uint32_t one, uint32_t operation) {
  if (!logging_.load(std::memory_order_relaxed)) return;
  Call call;
  call.slot = slot::kBeginCall;
  call.kind = Kind::Begin;
  call.first = one;
  call.second = operation;
  Log(std::move(call));
}

void Host::OnEnd(uint32_t one) {
  if (!logging_.load(std::memory_order_relaxed)) return;
  Call call;
  call.slot = slot::kEndCall;
  call.kind = Kind::End;
  call.first = one;
  Log(std::move(call));
}

void Host::OnVersion(ZQInterfaceVersionRecord *record) {
  if (!logging_.load(std::memory_order_relaxed)) return;
  Call call;
  call.slot = slot::kInterfaceVersion;
  call.kind = Kind::Version;
  call.version = *record;
  Log(std::move(call));
}

uint32_t Host::OnPermission(uint32_t operation) {
  if (logging_.load(std::memory_order_relaxed)) {
    Call call;
    call.slot = slot::kPermission;
    call.kind = Kind::Permission;
    call.first = operation;
    Log(std::move(call));
  }
  // The answer is the same for every operation and does not depend on logging.
  return permission_.load();
}

bool_t Host::OnXdr(uint16_t slot, XDR *stream, void *object, uint32_t number,
                   const void *lengthPointer) {
  if (logging_.load(std::memory_order_relaxed)) {
    Call call;
    call.slot = slot;
    call.kind = Kind::Xdr;
    call.args = stream;
    call.result = object;
    call.first = number;
    call.extra = lengthPointer;
    Log(std::move(call));
  }
  // The stream and object are logged by address and not touched, so no data moves even when the
  // answer is TRUE. One preset answer serves all the XDR slots.
  return xdrAnswer_.load();
}

}  // namespace zq::testhost
