#include "app/Cli.h"

namespace lanerush {
int RunCli(int, char**) { return 0; }
}
