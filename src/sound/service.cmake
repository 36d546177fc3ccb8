# The sound service: targets come with its sources.
