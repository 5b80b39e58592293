// Placeholder until the real DOS layer lands.
