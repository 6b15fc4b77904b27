/*
 * Hands the process's arguments to the workstation launcher and returns its exit code.
 */
#include "app/Launcher.h"

int main(int argc, char** argv)
{
    return ortivue::runWorkstation(argc, argv);
}
