#include "program/startup/SelectedDatabase.h"

TSelectedDatabase gSelectedDatabase;
