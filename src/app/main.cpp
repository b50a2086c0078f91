// Start-up placeholder until the terminal program lands.
int main() { return 0; }
