// A plug-in that lacks QdTestName.
extern "C" int QdTestAnswer()
{
    return 7;
}
