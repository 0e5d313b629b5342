#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// A copy of the real executable started in a test home ("--home HOME" and `arguments`), with
// TMPDIR and HOME there (the single-instance lock wants a private TMPDIR: the home is) and
// TZ=UTC. Its standard input and output are pipes; standard error is a pipe too, or the file
// `errorsFile` when given, so a chatty copy never stops on a full pipe.
struct ProgramCopy {
  pid_t pid = 0;
  int input = -1;   // write end
  int output = -1;  // read end
  int errors = -1;  // read end; -1 when standard error goes to a file
};
ProgramCopy startProgramCopy(const std::string& executable, const std::string& home,
                             const std::vector<std::string>& arguments,
                             const std::optional<std::string>& errorsFile = std::nullopt);

}  // namespace testsupport
