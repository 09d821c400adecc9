#pragma once
// Records management as one include: the enumerations, value mappings, errors, identity look-ups,
// the records model and the dispatch and delivery tables.
#include "program/records/SpisovkaDokument.h"
#include "program/records/SpisovkaErrors.h"
#include "program/records/SpisovkaEspisValues.h"
#include "program/records/SpisovkaIdentity.h"
#include "program/records/SpisovkaRecords.h"
#include "program/records/SpisovkaSoubor.h"
#include "program/records/SpisovkaSubjekt.h"
#include "program/records/SpisovkaTypes.h"
#include "program/records/SpisovkaZasilka.h"
#include "program/records/SpisovkaZasilkaParametry.h"
