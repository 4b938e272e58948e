/*
 * Hands the command-line arguments to the host program and returns its exit code.
 */
#include "src/HostApplication.h"

int main(int argc, char** argv)
{
    return talvo::host::runHost(argc, argv);
}
