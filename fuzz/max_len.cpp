// libFuzzer makes inputs of at most 4,096 bytes unless told otherwise, too
// short for a JSON reader's depth limit or for long texts. A target built with
// this file asks for BREM_FUZZ_MAX_LEN bytes; a -max_len given on the command
// line still wins.
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i) {
    if (std::strncmp((*argv)[i], "-max_len=", 9) == 0) {
      return 0;
    }
  }
  static char flag[] = "-max_len=" BREM_FUZZ_MAX_LEN;
  static std::vector<char*> arguments(*argv, *argv + *argc);
  arguments.push_back(flag);
  arguments.push_back(nullptr);
  *argv = arguments.data();
  ++*argc;
  return 0;
}
