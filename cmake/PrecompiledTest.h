// The test programs' precompiled headers: the common ones and GoogleTest (see Precompiled.h).
#pragma once

#include "Precompiled.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
