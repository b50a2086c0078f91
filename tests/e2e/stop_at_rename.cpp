// Preloaded into the real binary by the test of a publish killed part-way:
// the moment a rename puts a file named as VARNATEK_STOP_AT says in place,
// the process stops itself (SIGSTOP, every thread with it), so that the test
// can kill it with SIGKILL at that exact point of its writes, however fast
// the machine. Nothing else is changed.
#include <dlfcn.h>
#include <signal.h>

#include <cstdlib>
#include <cstring>

extern "C" int renameat(int old_dir, const char* old_name, int new_dir, const char* new_name) noexcept {
  using Renameat = int (*)(int, const char*, int, const char*);
  static const Renameat real = reinterpret_cast<Renameat>(dlsym(RTLD_NEXT, "renameat"));
  const int result = real(old_dir, old_name, new_dir, new_name);
  const char* stop_at = std::getenv("VARNATEK_STOP_AT");
  if (result == 0 && stop_at != nullptr && std::strcmp(new_name, stop_at) == 0) ::raise(SIGSTOP);
  return result;
}
