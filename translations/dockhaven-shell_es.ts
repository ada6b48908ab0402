<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>Dockhaven</name>
    <message>
        <source>No drive named %@ is connected.</source>
        <translation>No hay ninguna unidad llamada %@ conectada.</translation>
    </message>
    <message>
        <source>Dockhaven didn’t start in time. Open it and try again.</source>
        <translation>Dockhaven no se abrió a tiempo. Ábrelo y vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>Choose a file or folder in the file manager first.</source>
        <translation>Primero elige un archivo o una carpeta en el gestor de archivos.</translation>
    </message>
    <message>
        <source>No such file or folder: %@.</source>
        <translation>No existe el archivo o la carpeta: %@.</translation>
    </message>
</context>
</TS>
