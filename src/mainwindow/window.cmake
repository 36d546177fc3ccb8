# TMainWindow: targets come with its sources.
