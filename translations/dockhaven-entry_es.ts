<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>Dockhaven</name>
    <message>
        <source>Dockhaven, drives that need you: %lld</source>
        <translation>Dockhaven, unidades que te necesitan: %lld</translation>
    </message>
</context>
</TS>
