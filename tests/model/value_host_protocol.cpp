// A host that speaks protocol 11 defines the version for the whole process.
extern "C" __attribute__((visibility("default"))) int Zq_xdr_api_protocol_vers(void) {
  return 11;
}
