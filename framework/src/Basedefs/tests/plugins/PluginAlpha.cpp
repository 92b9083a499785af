// A plug-in with both entry points the tests look up.
extern "C" int QdTestAnswer()
{
    return 42;
}

extern "C" const char* QdTestName()
{
    return "alpha";
}
