/*
 * Passes the command line to runApplication and returns its result as the exit code.
 */
#include "app/application.h"

int main(int argc, char* argv[]) {
  return tirva::runApplication(argc, argv);
}
