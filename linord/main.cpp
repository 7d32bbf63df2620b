// LINORD program entry: hands the real standard streams and environment to the program.
#include <sys/resource.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "linord/program.h"

int main(int argc, char** argv) {
  // The merge opens as many run files as memory allows; let it use every handle it may.
  struct rlimit rl;
  if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur < rl.rlim_max) {
    rl.rlim_cur = rl.rlim_max;
    setrlimit(RLIMIT_NOFILE, &rl);
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  linord::FdDiagnostics diag(2);
  linord::ProgramEnv env;
  env.diag = &diag;
  env.getenv = [](const char* name) -> const char* { return std::getenv(name); };
  env.clean_up_on_signal = true;
  return linord::RunProgram(args, env);
}
