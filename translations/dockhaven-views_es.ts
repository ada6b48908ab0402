<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>Dockhaven</name>
    <message>
        <source>The system is using it</source>
        <translation>El sistema lo está usando</translation>
    </message>
    <message>
        <source>Waiting on an app</source>
        <translation>Esperando a una app</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Listo</translation>
    </message>
</context>
</TS>
