#pragma once

// What the library view tests share: conversations made to order, a large library
// (ConversationFixtures.h), and saving a rendered page under QV_SNAPSHOT_DIR for a person to look at.

#include "ConversationFixtures.h"
#include "Snapshot.h"
