# The wave-in / wave-out device layer: targets come with its sources.
