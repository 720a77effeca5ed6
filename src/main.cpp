// Entry point: parses the command line, picks the backend and runs the first scene.
int main() { return 0; }
