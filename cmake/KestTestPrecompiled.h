// Headers of the test programs, compiled once per build.
#pragma once

#include "KestPrecompiled.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
