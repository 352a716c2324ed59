// The steps the definition operations share, run on each operation's rows.
#include "api/definitions.h"

#include <cstring>

#include "api/frame.h"
#include "api/namelist.h"

namespace zq::api::def {

namespace {

const void *Arg(Argv argv, uint8_t arg) { return argv[arg]; }

char *FieldAt(void *record, size_t offset) { return static_cast<char *>(record) + offset; }

uint32_t Word(const void *p) {
  uint32_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

bool IsGiven(const In &in, Argv argv) {
  const void *a = Arg(argv, in.arg);
  if (a == nullptr) return false;
  switch (in.pass) {
    case Pass::NewName: {
      const auto *name = static_cast<const char *>(a);
      const auto *current = static_cast<const char *>(Arg(argv, 0));
      return name[0] != '\0' && (current == nullptr || std::strcmp(name, current) != 0);
    }
    default:
      switch (in.given) {
        case Given::NonNull:
          return true;
        case Given::KindSet:
          return Word(a) != 0;
        case Given::LowBit:
          return (Word(a) & 1u) != 0;
      }
      return true;
  }
}

bool TooLong(const void *name) {
  return name != nullptr && strnlen(static_cast<const char *>(name), kMaxName + 1) > kMaxName;
}

bool Fails(const Rule &rule, Argv argv) {
  const void *a = Arg(argv, rule.arg);
  switch (rule.test) {
    case Test::Missing:
      return a == nullptr;
    case Test::Outside:
      return a != nullptr && (Word(a) < rule.low || Word(a) > rule.high);
    case Test::Custom:
      return rule.fails(argv);
  }
  return false;
}

// The empty text a record takes for an absent text: never written through.
char *EmptyText() {
  static char empty[1] = "";
  return empty;
}

void Fill(const In &in, const void *a, char *field) {
  switch (in.pass) {
    case Pass::Name:
    case Pass::NewName:
    case Pass::Text: {
      char *text = const_cast<char *>(static_cast<const char *>(a));
      std::memcpy(field, &text, sizeof text);
      break;
    }
    case Pass::Number:
    case Pass::Bytes:
      std::memcpy(field, a, in.size);
      break;
    case Pass::Copy:
      break;
  }
}

void FillAbsent(const In &in, char *field) {
  switch (in.absent) {
    case Absent::Zero:
      break;
    case Absent::EmptyText: {
      char *text = EmptyText();
      std::memcpy(field, &text, sizeof text);
      break;
    }
    case Absent::Words:
      std::memcpy(field, in.words, in.size < sizeof in.words ? in.size : sizeof in.words);
      break;
  }
}

}  // namespace

int CopySchemaRefToHost(void *field, const void *caller) {
  auto *ref = static_cast<ZQWorkflowSchemaRef *>(field);
  if (const int rc = DupWorkflowSchemaRef(ref, static_cast<const ZQWorkflowSchemaRef *>(caller))) {
    FreeWorkflowSchemaRef(ref, 0);  // still in the caller's form
    *ref = {};
    return rc;
  }
  return WorkflowSchemaRefToHost(ref);
}

void ReleaseSchemaRefCopy(void *field) {
  reply::RunCodecFree(reinterpret_cast<xdrproc_t>(xdr_ZQWorkflowSchemaRef), field);
}

void ClearOutputs(const Plan &plan, Argv argv, bool afterReset) {
  for (const Out &out : plan.outputs) {
    auto *caller = static_cast<char *>(const_cast<void *>(Arg(argv, out.arg)));
    if (caller == nullptr) continue;
    if (afterReset) {
      if (out.clear == Clear::NulAfterReset) caller[0] = '\0';
      if (out.clear == Clear::CountAfterReset) std::memset(caller, 0, sizeof(uint32_t));
      continue;
    }
    switch (out.clear) {
      case Clear::FirstWord:
        std::memset(caller, 0, sizeof(uint32_t));
        break;
      case Clear::Pointer:
        std::memset(caller, 0, sizeof(void *));
        break;
      case Clear::Whole:
        std::memset(caller, 0, out.size);
        break;
      case Clear::None:
      case Clear::NulAfterReset:
      case Clear::CountAfterReset:
        break;
    }
  }
}

// The rules of one side of the call-context fill, in order.
Stop ApplyRules(const Plan &plan, Argv argv, Frame &frame, bool afterFill) {
  for (const Rule &rule : plan.rules) {
    if (rule.afterFill != afterFill || !Fails(rule, argv)) continue;
    const uint32_t value = frame.Add(rule.severity, rule.number);
    if (rule.severity >= 2) return value;
  }
  return {};
}

Stop Check(const Plan &plan, Argv argv, Frame &frame) {
  if (plan.kind == Kind::Change) {
    bool change = false;
    for (const In &in : plan.inputs) {
      change = change || (in.bit != 0 && in.counted && IsGiven(in, argv));
    }
    if (!change) return frame.Add(1, 54);
  }
  if (Stop stop = ApplyRules(plan, argv, frame, false)) return stop;
  // The record's name slots hold 254 characters: after the operation's own checks.
  for (const In &in : plan.inputs) {
    if ((in.pass == Pass::Name || in.pass == Pass::NewName) && TooLong(Arg(argv, in.arg))) {
      return frame.Error(kNameTooLong);
    }
  }
  return {};
}

Stop Prepare(const Plan &plan, Argv argv, Frame &frame, void *args, uint64_t &copied) {
  if (Stop stop = ApplyRules(plan, argv, frame, true)) return stop;
  uint32_t mask = 0;
  for (size_t i = 0; i < plan.inputs.size(); ++i) {
    const In &in = plan.inputs[i];
    char *field = FieldAt(args, in.field);
    const bool given = IsGiven(in, argv);
    if (!given) {
      FillAbsent(in, field);
      continue;
    }
    if (plan.kind == Kind::Change) mask |= in.bit;
    if (in.pass != Pass::Copy) {
      Fill(in, Arg(argv, in.arg), field);
      continue;
    }
    copied |= uint64_t{1} << i;  // a failed copy leaves its field releasable
    if (const int rc = in.copy(field, Arg(argv, in.arg)); rc != 0) {
      const auto number = static_cast<uint32_t>(rc);
      return in.failure == OnFailure::Add ? frame.Error(number) : number;
    }
  }
  if (plan.kind == Kind::Read || plan.kind == Kind::ReadSeveral) {
    for (const Out &out : plan.outputs) {
      if (Arg(argv, out.arg) != nullptr) mask |= out.bit;
    }
  }
  if (plan.mask != kNoField) std::memcpy(FieldAt(args, plan.mask), &mask, sizeof mask);
  return {};
}

void Release(const Plan &plan, void *args, uint64_t &copied) {
  for (size_t i = 0; i < plan.inputs.size(); ++i) {
    if ((copied & (uint64_t{1} << i)) != 0) plan.inputs[i].release(FieldAt(args, plan.inputs[i].field));
  }
  copied = 0;
}

void HandOver(const Plan &plan, Argv argv, const Frame &frame, void *result) {
  for (const Out &out : plan.outputs) {
    auto *caller = static_cast<char *>(const_cast<void *>(Arg(argv, out.arg)));
    if (caller == nullptr) continue;
    char *field = FieldAt(result, out.field);
    int rc = 0;
    switch (out.hand) {
      case Hand::Bytes:
        std::memcpy(caller, field, out.size);
        std::memset(field, 0, out.size);
        break;
      case Hand::Name: {
        const size_t n = strnlen(field, out.size - 1);
        std::memcpy(caller, field, n);
        caller[n] = '\0';
        break;
      }
      case Hand::Text: {
        auto *text = reinterpret_cast<ZQCountedString *>(field);
        if (!TerminateCountedText(text)) {
          rc = 300;  // the text stays with the reply
          break;
        }
        std::memcpy(caller, &text->bytes, sizeof text->bytes);
        *text = {};
        break;
      }
      case Hand::SchemaRef:
        rc = WorkflowSchemaRefFromHost(reinterpret_cast<ZQWorkflowSchemaRef *>(field));
        std::memcpy(caller, field, out.size);
        std::memset(field, 0, out.size);
        break;
      case Hand::SchemaRefList:
        rc = SchemaRefListFromHostWhole(reinterpret_cast<ZQWorkflowSchemaRefList *>(field));
        std::memcpy(caller, field, out.size);
        std::memset(field, 0, out.size);
        break;
      case Hand::TextList:
        rc = CountedStringListToTextList(reinterpret_cast<ZQTextList *>(caller),
                                         reinterpret_cast<ZQCountedStringList *>(field));
        break;
      case Hand::NameList:
        rc = NameListFromHost(field);
        std::memcpy(caller, field, out.size);
        std::memset(field, 0, out.size);
        break;
      case Hand::Custom:
        out.routine(frame, caller, field);
        break;
    }
    if (rc != 0) frame.Error(static_cast<uint32_t>(rc));
  }
}

}  // namespace zq::api::def
