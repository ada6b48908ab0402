<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>Dockhaven</name>
    <message>
        <source>You’re up to date</source>
        <translation>Estás al día</translation>
    </message>
    <message>
        <source>%@ %@ is the newest version. %@ checks for updates on its own and will let you know when there’s a new one.</source>
        <translation>%@ %@ es la versión más reciente. %@ busca actualizaciones por su cuenta y te avisará cuando haya una nueva.</translation>
    </message>
    <message>
        <source>Couldn’t check for updates</source>
        <translation>No se pudo buscar actualizaciones</translation>
    </message>
    <message>
        <source>Check your internet connection and try again. %@ also checks on its own about once a day.</source>
        <translation>Comprueba tu conexión a internet y vuelve a intentarlo. %@ también lo comprueba por su cuenta más o menos una vez al día.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>This app</source>
        <translation>Esta app</translation>
    </message>
</context>
</TS>
