/*
 * Fills the three sentence makers by position, so their order must match ModelWords's members.
 */
#include "DockhavenApp/Model/ModelWords.h"

#include "DockhavenApp/Words/DisplayWords.h"
#include "DockhavenApp/Words/LookupWords.h"

ModelWords ModelWords::app() {
    return ModelWords{&DisplayWords::sentence, &DisplayWords::ejectAllSummary, &LookupWords::inUseSentence};
}
