// A host server for tests and the demo: a 1730-entry function table whose called entries are
// trampolines into one host object, which logs every call, snapshots argument records through
// their codecs, answers with replies built in the host's own form, and keeps entries and
// definitions so that create, set and get round trips show what the library sent.
//
// It uses the library's headers only, never its code: codecs reach it as pointers (from the
// program's codec resolver), so a program that loads the library with dlopen can use it too.
#ifndef ZQ_TESTHOST_TESTHOST_H
#define ZQ_TESTHOST_TESTHOST_H

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "api/zqi.h"
#include "testhost/replies.h"
#include "testhost/stores.h"

namespace zq::testhost {

// The fixed entries, as this host reads the interface (its own transcription, not the
// library's).
namespace slot {
inline constexpr uint16_t kBeginCall = 1526;
inline constexpr uint16_t kEndCall = 1527;
inline constexpr uint16_t kInterfaceVersion = 1680;
inline constexpr uint16_t kServerProps = 1681;
inline constexpr uint16_t kPermission = 1686;
inline constexpr uint16_t kXdrOpaque = 1708;
inline constexpr uint16_t kXdrString = 1709;
inline constexpr uint16_t kXdrGuardOff = 1710;
inline constexpr uint16_t kXdrGuardOn = 1711;
inline constexpr uint16_t kXdrBytes = 1712;
inline constexpr uint16_t kServerInfo = 1577;
}  // namespace slot

enum class Kind : uint8_t {
  Procedure,   // (arguments, result, third)
  Service,     // (arguments, result)
  Begin,       // (one, operation)
  End,         // (one)
  Version,     // (interface-version record)
  Permission,  // (operation)
  Xdr,         // one of the XDR routines
};

// A decoded private copy of an argument record, taken while the host procedure ran.
class Snapshot {
 public:
  Snapshot(Codec codec, size_t size, const void *record);
  ~Snapshot();
  Snapshot(const Snapshot &) = delete;
  Snapshot &operator=(const Snapshot &) = delete;

  bool encoded() const { return encoded_; }  // the codec accepted the record
  bool decoded() const { return record_ != nullptr; }
  const std::vector<uint8_t> &bytes() const { return bytes_; }
  template <class T>
  const T &As() const {
    return *static_cast<const T *>(record_);
  }

 private:
  Codec codec_;
  bool encoded_ = false;
  std::vector<uint8_t> bytes_;
  void *record_ = nullptr;
};

struct Call {
  uint16_t slot = 0;
  Kind kind = Kind::Procedure;
  uint32_t first = 0;   // begin: 1; end: 1; permission: the operation; XDR: length or maximum
  uint32_t second = 0;  // begin: the operation number
  bool thirdNull = true;
  std::thread::id thread;
  const void *args = nullptr;    // XDR: the stream
  const void *result = nullptr;  // XDR: the object, data or text pointer
  const void *extra = nullptr;   // XDR bytes: the length pointer
  ZQInterfaceVersionRecord version{};
  std::shared_ptr<const Snapshot> snapshot;
};

// What the host knows of the records of a procedure's slot.
struct Binding {
  Codec argsCodec = nullptr;  // snapshots the argument record when set
  size_t argsSize = 0;
  size_t statusOffset = SIZE_MAX;  // the result record's status list
  bool echo = false;               // both records head with a call-context record
  // Fills the reply and returns the procedure's answer; switches apply around it.
  std::function<uint32_t(const Call &call, void *args, void *result)> handler;
};

// How the charset query (server-information item 55) is answered.
enum class CharsetAnswer : uint8_t { Text, Fail, NoItems, NotText };

// The server-information read as this host receives it: the items asked for, and the reply of
// one {item number, value} pair per item.
struct ServerInfoArgs {
  ZQCallContextRecord control;
  ZQServerInfoRequestList requests;
};
struct ServerInfoReply {
  ZQCallContextRecord control;
  ZQServerInfoList items;
  ZQStatusList status;
};
inline constexpr uint32_t kCharsetItem = 55;

class Host {
 public:
  static Host &Instance();

  // All switches, bindings and stores back to their defaults, the log cleared.
  void Reset();
  const ZQHostTable &Table() const { return table_; }
  void SetVersion(uint32_t version);
  void Remove(uint16_t slot);  // a null entry
  void Bind(uint16_t slot, Binding binding);
  const Binding &BindingOf(uint16_t slot) const { return bindings_[slot]; }

  // Switches. A procedure answers 1 unless told otherwise; a failing one (0) still writes the
  // reply statuses it was given.
  void SetAnswer(uint16_t slot, uint32_t answer) { answers_[slot] = answer; }
  void SetReplyStatus(uint16_t slot, std::vector<StatusSpec> entries);
  void SetEcho(uint32_t first, uint32_t second);
  void SetPermission(uint32_t answer) { permission_.store(answer); }
  void SetXdrAnswer(bool_t answer) { xdrAnswer_.store(answer); }
  void SetCharset(CharsetAnswer how, std::string text = {});
  const std::string &charsetText() const { return charsetText_; }
  CharsetAnswer charsetAnswer() const { return charsetHow_; }

  // The call log. Logging can be turned off for measurements.
  void SetLogging(bool on) { logging_.store(on); }
  std::vector<Call> Calls() const;
  std::vector<Call> CallsOf(uint16_t slot) const;
  void ClearCalls();

  // Codecs by type name, for the bindings (the program supplies the resolver). They are called
  // as (XDR*, void*): a resolver hands out wrappers, never a record's codec cast to that type.
  void SetCodecResolver(std::function<Codec(const char *)> resolver);
  Codec CodecOf(const char *typeName) const;

  EntryStore &entries() { return entries_; }
  DefinitionStore &definitions() { return definitions_; }

  // Entry points of the trampolines.
  uint32_t OnProcedure(uint16_t slot, void *args, void *result, void *third, bool threeArgs);
  void OnBegin(uint32_t one, uint32_t operation);
  void OnEnd(uint32_t one);
  void OnVersion(ZQInterfaceVersionRecord *record);
  uint32_t OnPermission(uint32_t operation);
  bool_t OnXdr(uint16_t slot, XDR *stream, void *object, uint32_t number,
               const void *lengthPointer);

 private:
  Host();
  void Log(Call call);
  void BuildTable();
  void WriteReply(uint16_t slot, const void *args, void *result);
  uint32_t AnswerServerInfo(const ServerInfoArgs &args, ServerInfoReply &reply) const;

  ZQHostTable table_{};
  std::array<Binding, ZQ_HOST_TABLE_ENTRIES> bindings_;
  std::array<uint32_t, ZQ_HOST_TABLE_ENTRIES> answers_{};
  std::array<std::vector<StatusSpec>, ZQ_HOST_TABLE_ENTRIES> replyStatus_;
  std::optional<std::pair<uint32_t, uint32_t>> echo_;
  std::atomic<uint32_t> permission_{1};
  std::atomic<bool_t> xdrAnswer_{TRUE};
  CharsetAnswer charsetHow_ = CharsetAnswer::Text;
  std::string charsetText_;
  std::atomic<bool> logging_{true};
  mutable std::mutex logLock_;
  std::vector<Call> calls_;
  std::function<Codec(const char *)> resolver_;
  EntryStore entries_;
  DefinitionStore definitions_;
};

// The procedure slots of the numbered operations and the host services, in the host's reading.
std::span<const uint16_t> ProcedureSlots();
std::span<const uint16_t> ServiceSlots(bool threeArgs);

}  // namespace zq::testhost

#endif
