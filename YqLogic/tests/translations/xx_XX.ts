<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="xx_XX">
<context>
    <name>LanguageMgr</name>
    <message>
        <source>Polish</source>
        <translation>Pl</translation>
    </message>
</context>
</TS>
