/*
 * Hands control to run_app; its result becomes the exit status.
 */
#include "main/App.h"

int main() {
    return vavu::run_app();
}
