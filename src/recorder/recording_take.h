// Starting and stopping a take: the Record button's two operations, in step with the
// data handler, which appends the blocks in between.
#pragma once

// 0; 123 with the input closed, 127 while a take runs, 130 when the file cannot be made.
int WRstartRecording();
// 0; 126 when no take runs. The file is closed with its lengths.
int WRstopRecording();
