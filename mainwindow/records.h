#pragma once

// The pause between the adb device listing and the record editor (2000 ms);
// tests shorten it.
void setRecordEditorPauseForTesting(int milliseconds);
