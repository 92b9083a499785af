// The plug-in whose entry point the benchmark looks up.
extern "C" int QdBenchEntryPoint()
{
    return 1;
}
