#include "Platform/Desktop/Announcer.h"
