// Stands in for the main system program in the end-to-end tests: records that it was started,
// and in which directory, by appending a line to "MAIN.RAN" in the current directory, shows one
// line and ends.
#include <unistd.h>

#include <cstdio>

int main() {
  char dir[4096];
  if (!::getcwd(dir, sizeof dir)) return 1;
  std::FILE* f = std::fopen("MAIN.RAN", "a");
  if (!f) return 1;
  std::fprintf(f, "ran in %s\n", dir);
  std::fclose(f);
  std::printf("MAIN SYSTEM RECORDER RAN\n");
  return 0;
}
