#include "platform/window_size.h"

int window_width = 0;
int window_height = 0;
