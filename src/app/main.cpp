/*
 * Hands the command line to RunCli and returns its exit code.
 */
#include "app/Cli.h"

int main(int argc, char** argv) {
    return lanerush::RunCli(argc, argv);
}
