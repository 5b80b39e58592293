// Placeholder until the stand-in interpreter lands.
int main() { return 1; }
