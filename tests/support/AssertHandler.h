#pragma once
// Turns the toolkit's assertion failures into test failures instead of a
// modal "An assertion failed!" box that would hang the test.
void InstallTestAssertHandler();
