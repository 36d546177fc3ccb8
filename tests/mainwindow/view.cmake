# Tests: targets come with their sources.
