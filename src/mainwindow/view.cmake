# Waveform drawing and the text window: targets come with their sources.
