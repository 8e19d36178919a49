#include <iostream>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::cerr << "usage: tavelin COMMAND ...\n";
  return 2;
}
