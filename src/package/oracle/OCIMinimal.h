/* The part of the Oracle Call Interface (OCI) that the Oracle layer uses: the public C types,
 * handle, descriptor, status, mode and attribute constants, and the signatures of the client
 * library's exported functions, written from the published OCI reference.
 *
 * The functions are given once, as the list OCI_FUNCTIONS(X): X(return type, name, parameter list,
 * export name). The layer turns it into its call table (package/oracle/OracleCI.h); the test
 * client (tests/fixtures/ociemu) turns it into the prototypes of its exports, so that the two
 * cannot disagree about a signature. Nothing here declares the functions themselves, so that a
 * caller's own names do not clash with the C symbols of a loaded client.
 *
 * Valid C and C++. */
#ifndef ZP_OCIMINIMAL_H
#define ZP_OCIMINIMAL_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Scalar types */
typedef unsigned char ub1;
/* The sign is spelled out because that of plain char depends on the compiler. Time zone offsets
   need it: OCIDateTimeGetTimeZoneOffset gives -5 hours as a negative sb1. */
typedef signed char sb1;
/* Sixteen bits, so the length arrays of binds and defines (alenp, rlenp) can express at most 65535
   bytes. */
typedef unsigned short ub2;
/* Indicators and the years of OCIDateTimeConstruct use this type; both can be negative. */
typedef signed short sb2;
/* Built on int, not long: long has 64 bits on 64-bit Linux, and the client would then fill only
   half of a variable passed by pointer. */
typedef unsigned int ub4;
/* Buffer sizes such as value_sz are signed, so a single bind or define buffer stays below 2 GB
   (2147483647 bytes). */
typedef signed int sb4;
/* The status type of nearly all the calls. It must be signed, as several statuses are negative,
   for example -1 and -3123. */
typedef int sword;
/* In the OCINumber conversions this carries the byte size of the caller's C variable, for example
   8 for a 64-bit integer or a double. */
typedef unsigned int uword;
/* Unsigned, so C++ callers need a cast from char pointers. Input texts mostly travel with a
   separate length and then need no terminating zero. */
typedef unsigned char OraText;
/* An int, not a C++ bool. Where a function takes boolean *, it writes four bytes, so the address
   of a one-byte bool must not be passed. */
typedef int boolean;
/* The null indicator of an object or attribute: OCI_IND_NOTNULL or OCI_IND_NULL. */
typedef sb2 OCIInd;
/* Tells OCIObjectNew what kind of instance to make; the OCI_TYPECODE_ constants are its values. */
typedef ub2 OCITypeCode;
/* How long a pinned object, a new instance or a temporary LOB lives, for example
   OCI_DURATION_SESSION. */
typedef ub2 OCIDuration;

/* Opaque handles and descriptors */
typedef struct OCIEnv OCIEnv;
/* Receives the diagnostics of the calls it is passed to; OCIErrorGet reads them by record number,
   starting at 1. The next call with the same handle may replace them, so they are read at once,
   and threads that work in parallel need a handle each. */
typedef struct OCIError OCIError;
/* Joins a server handle and a session handle into what statements, LOB calls and transactions run
   on. It is either put together through OCI_ATTR_SERVER and OCI_ATTR_SESSION or made in one step
   by OCILogon; OCILogoff belongs to the second way. */
typedef struct OCISvcCtx OCISvcCtx;
/* Comes from OCIHandleAlloc or from OCIStmtPrepare2, and goes back the matching way: OCIHandleFree
   for the first, OCIStmtRelease for the second. Mixing them up upsets the statement cache. */
typedef struct OCIStmt OCIStmt;
/* OCIBindByName creates it under the statement when the caller's pointer is null, and it goes away
   with the statement. The bound buffers are the caller's and must live until the execution is
   over. */
typedef struct OCIBind OCIBind;
/* One per select-list column, made by OCIDefineByPos in the way binds are. Its buffers are written
   by each fetch, so they must stay in place until the last one. */
typedef struct OCIDefine OCIDefine;
/* The target of OCIDescribeAny. The description hangs below it as a parameter descriptor, reached
   with OCI_ATTR_PARAM. */
typedef struct OCIDescribe OCIDescribe;
/* The physical connection, opened by OCIServerAttach and closed by OCIServerDetach. It is separate
   from the session, which has to be ended first. */
typedef struct OCIServer OCIServer;
/* The logged-on user. Name and password are set on it as attributes before OCISessionBegin reads
   them. */
typedef struct OCISession OCISession;
/* A descriptor, not a handle: it comes from OCIDescriptorAlloc with OCI_DTYPE_SNAP. Passing one
   statement's snap_out as another's snap_in lets both see the same state of the data. */
typedef struct OCISnapshot OCISnapshot;
/* Describes one column, attribute or argument. OCIParamGet allocates it and the caller frees it
   with OCIDescriptorFree. */
typedef struct OCIParam OCIParam;
/* Refers to LOB data without holding it, so reading or writing the contents takes further calls.
   Internal LOBs and external files share this C type; just the descriptor type (50 or 56) tells
   them apart. */
typedef struct OCILobLocator OCILobLocator;
/* One C type for three kinds of timestamp. The kind is fixed by the descriptor type given at
   allocation: 68, 69 or 70. */
typedef struct OCIDateTime OCIDateTime;
/* A type descriptor object, fetched by OCITypeByName. It lives in the object cache, and instances
   of named types are made, copied and taken apart with its help. */
typedef struct OCIType OCIType;
/* A reference to a stored object; OCIObjectPin turns it into a pointer to the cached copy. */
typedef struct OCIRef OCIRef;
/* A resizable text inside an object. OCIStringAssignText takes the address of the pointer because
   the string may move when it grows, so a pointer from OCIStringPtr does not outlast an
   assignment. */
typedef struct OCIString OCIString;
/* The binary counterpart of OCIString, with the same rule: OCIRawAssignBytes may move it. */
typedef struct OCIRaw OCIRaw;
/* Covers both VARRAYs and nested tables. Element indexes start at 0, unlike column positions,
   which start at 1. */
typedef struct OCIColl OCIColl;
/* The same type as OCIColl, so the OCIColl functions accept a nested table without a cast.
   OCITableDelete leaves a hole: after deleting one of 5 elements OCICollSize still reports 5, and
   OCICollGetElem reports the missing one through exists. */
typedef OCIColl OCITable;
/* Optional argument of OCIObjectPin that asks for related objects to be fetched along with the
   pinned one. */
typedef struct OCIComplexObject OCIComplexObject;
/* Exists only within an external procedure that the server calls; OCIExtProcGetEnv gets the
   handles of the calling session out of it. */
typedef struct OCIExtProcContext OCIExtProcContext;
/* Passed to an OCIEventCallback, which reads it with OCIAttrGet and OCI_HTYPE_EVENT. */
typedef struct OCIEvent OCIEvent;

/* The 22-byte Oracle NUMBER in its client form. */
typedef struct OCINumber {
    /* A length byte, an exponent byte and up to 20 base-100 digits: 1 + 1 + 20 = 22. The bytes are
       not a C number, so values go in and out through the OCINumber functions. */
    ub1 OCINumberPart[22];
} OCINumber;

/* The OCI 7 log-on and cursor data areas; the layer only looks their functions up. */
typedef struct cda_def Lda_Def;
/* The same struct as Lda_Def, so the compiler does not notice when a log-on area is passed where a
   cursor is expected. The struct is left incomplete here: code that allocates one needs its size
   from elsewhere. */
typedef struct cda_def Cda_Def;

/* Which copy OCIObjectPin returns: the cached one if there is one (ANY), or one brought up to date
   (LATEST). The numbers are the client's own and skip 2, so they must stay explicit. */
typedef enum OCIPinOpt { OCI_PIN_DEFAULT = 1, OCI_PIN_ANY = 3, OCI_PIN_RECENT = 4, OCI_PIN_LATEST = 5 } OCIPinOpt;
/* The lock taken on the server while pinning. With OCI_LOCK_X the call waits for another holder;
   with OCI_LOCK_X_NOWAIT it fails instead. */
typedef enum OCILockOpt { OCI_LOCK_NONE = 1, OCI_LOCK_X = 2, OCI_LOCK_X_NOWAIT = 3 } OCILockOpt;
/* Whether OCITypeByName loads just the type's header or its attributes and methods as well. */
typedef enum OCITypeGetOpt { OCI_TYPEGET_HEADER = 0, OCI_TYPEGET_ALL = 1 } OCITypeGetOpt;

/* Callbacks */
typedef void *(*OCIMallocFn)(void *ctxp, size_t size);
/* The context pointer comes first, so the C library's realloc cannot be given directly. As with
   realloc, the returned block replaces memptr. */
typedef void *(*OCIReallocFn)(void *ctxp, void *memptr, size_t newsize);
/* Must release what the malloc and realloc callbacks of the same call handed out, so the three are
   supplied together. */
typedef void (*OCIFreeFn)(void *ctxp, void *memptr);
/* Called once for each piece that OCILobRead delivers, with len bytes in bufp; piece tells first,
   middle and last apart. It returns OCI_CONTINUE to get the next piece, and any other value stops
   the read. */
typedef sb4 (*OCICallbackLobRead)(void *ctxp, const void *bufp, ub4 len, ub1 piece);
/* The opposite direction: the callback fills bufp, then stores the number of bytes in *lenp and
   the kind of the next piece in *piece. OCILobWrite goes on until the last piece is announced. */
typedef sb4 (*OCICallbackLobWrite)(void *ctxp, void *bufp, ub4 *lenp, ub1 *piece);
/* Asks the caller, during a fetch, where to put the next piece of a column. The callback stores
   addresses through bufpp, alenp, indp and rcodep, which must stay valid until the piece is
   written, and returns OCI_CONTINUE. iter is the row within the fetch, from 0. */
typedef sb4 (*OCICallbackDefine)(void *octxp, OCIDefine *defnp, ub4 iter, void **bufpp, ub4 **alenp, ub1 *piecep,
                                 void **indp, ub2 **rcodep);
/* Supplies OCICacheFlush with the objects to flush, one reference per call, and sets *last when
   there are no more. */
typedef OCIRef *(*OCICacheFlushGet)(void *context, ub1 *last);
/* Transparent application failover: called on the thread of the failing call. */
typedef sb4 (*OCICallbackFailover)(void *svcctx, void *envctx, void *fo_ctx, ub4 fo_type, ub4 fo_event);
/* The value of OCI_ATTR_FOCBK, set on the server handle: the function and its context travel as
   one attribute. */
typedef struct OCIFocbkStruct {
    /* Its answer matters for OCI_FO_ERROR, where OCI_FO_RETRY asks for another attempt. */
    OCICallbackFailover callback_function;
    /* Handed back unchanged as the callback's third argument. What it points to must live as long
       as the connection can fail over. */
    void *fo_ctx;
} OCIFocbkStruct;
/* High-availability events: called on the client's event thread. */
typedef void (*OCIEventCallback)(void *evtctx, OCIEvent *eventhp);

/* Statuses */
#define OCI_SUCCESS 0
/* The call worked and its results are valid; OCIErrorGet holds a warning. A test for "not
   OCI_SUCCESS" would wrongly take this for a failure. */
#define OCI_SUCCESS_WITH_INFO 1
/* A piecewise bind or define wants its next piece: call OCIStmtGetPieceInfo, then
   OCIStmtSetPieceInfo, then repeat the execute or fetch until this status no longer comes. */
#define OCI_NEED_DATA 99
/* The end of the rows, but not necessarily an empty batch: asking for 100 rows when 30 are left
   gives this status and 30 valid rows, counted by OCI_ATTR_ROWS_FETCHED. OCIErrorGet also returns
   it when there are no more records. */
#define OCI_NO_DATA 100
/* Details are in the error handle that was passed to the call. The parentheses keep the minus sign
   attached wherever the macro is expanded. */
#define OCI_ERROR (-1)
/* A handle was null, freed or of another type than stated. OCIErrorGet has nothing to add, since
   the error handle itself may be the bad one. */
#define OCI_INVALID_HANDLE (-2)
/* On a non-blocking connection the call has not finished. It has to be repeated with the same
   arguments until another status comes; OCIBreak can cut it short. */
#define OCI_STILL_EXECUTING (-3123)
/* Not a result of ordinary calls but the value that LOB, bind and define callbacks return to let
   the operation go on. */
#define OCI_CONTINUE (-24200)

/* Modes */
#define OCI_DEFAULT 0x00
/* The modes are bits and are combined with |: threaded, object and events together are 0x01 | 0x02
   | 0x04 = 0x07. This one makes the client guard its own structures when several threads use the
   environment. */
#define OCI_THREADED 0x01
/* Needed for the object functions (OCIObject..., OCIType..., OCIColl..., OCIRef...); an
   environment created without it has no object cache. */
#define OCI_OBJECT 0x02
/* Without it the environment receives no events, even if OCI_ATTR_EVTCBK is set. */
#define OCI_EVENTS 0x04
/* Turns on the session's statement cache, which OCIStmtPrepare2 searches and OCIStmtRelease
   refills. OCIStmtPrepare does not use it. */
#define OCI_STMT_CACHE 0x40

/* Execute modes */
#define OCI_STMT_SCROLLABLE_READONLY 0x08
/* The server parses the statement and describes its select list without running it, so a real
   execution must follow before rows can be fetched. */
#define OCI_DESCRIBE_ONLY 0x10
/* Commits in the same round trip if the execution succeeds, which saves a separate OCITransCommit.
   It commits the whole transaction, including earlier statements. */
#define OCI_COMMIT_ON_SUCCESS 0x20

/* Fetch orientations */
#define OCI_FETCH_CURRENT 0x01
/* The default direction, and the one that works on any cursor; the others need a statement
   executed with OCI_STMT_SCROLLABLE_READONLY. */
#define OCI_FETCH_NEXT 0x02
/* Goes back to row 1 of a scrollable result whatever the current position; scrollOffset is
   ignored. */
#define OCI_FETCH_FIRST 0x04
/* Reaching the last row makes the server run through the whole result. OCI_ATTR_CURRENT_POSITION
   then gives the number of rows. */
#define OCI_FETCH_LAST 0x08
/* Steps back from the current row. The same number means describe-only among the execute modes, so
   the two sets must not be mixed. */
#define OCI_FETCH_PRIOR 0x10
/* scrollOffset is the row number, counted from 1. OCIStmtFetch has no such parameter, so this
   needs OCIStmtFetch2. */
#define OCI_FETCH_ABSOLUTE 0x20
/* scrollOffset counts from the current row and may be negative: at row 10, an offset of -3 fetches
   row 7. */
#define OCI_FETCH_RELATIVE 0x40

/* Statement types (OCI_ATTR_STMT_TYPE) */
#define OCI_STMT_UNKNOWN 0
/* The type that returns rows. OCIStmtExecute may be given iters 0 for it, to run the query without
   fetching; other statements need at least 1. */
#define OCI_STMT_SELECT 1
/* For the three changing statements (2 to 4), iters above 1 runs the statement once per element of
   the bound arrays, and OCI_ATTR_ROW_COUNT gives the rows affected. */
#define OCI_STMT_UPDATE 2
/* A WHERE clause that matches nothing is still a success; just a row count of 0 shows it. */
#define OCI_STMT_DELETE 3
/* With arrays, rowoff names the first element used, so a batch can be resumed after a failed row. */
#define OCI_STMT_INSERT 4
/* Data definition statements (5 to 7) commit the open transaction implicitly, so a later
   OCITransRollback cannot undo the work before them. */
#define OCI_STMT_CREATE 5
#define OCI_STMT_DROP 6
#define OCI_STMT_ALTER 7
/* An anonymous PL/SQL block without declarations. Results come back through binds, not through
   defines. */
#define OCI_STMT_BEGIN 8
/* The same kind of block opened by DECLARE; code that looks for PL/SQL has to test for both 8 and
   9. */
#define OCI_STMT_DECLARE 9
/* A CALL statement. It too delivers its results through binds. */
#define OCI_STMT_CALL 10

/* Failover types and events, and the answer that asks for a retry */
#define OCI_FO_NONE 0x01
/* The connection and log-on are restored, but open queries are lost and have to be executed again. */
#define OCI_FO_SESSION 0x02
/* Open queries continue too: the client runs them again and skips the rows already fetched.
   Uncommitted changes are still lost and need a rollback. */
#define OCI_FO_SELECT 0x04
#define OCI_FO_TXNAL 0x08
/* From here on the values are events. They repeat the numbers of the types above, 0x01 being both
   OCI_FO_NONE and OCI_FO_END, and are told apart by arriving in fo_event, not fo_type. */
#define OCI_FO_END 0x01
/* Failover did not work and will not be tried again; the connection is unusable. */
#define OCI_FO_ABORT 0x02
/* The user has been logged on again, perhaps one of several on the connection. Session settings
   made with ALTER SESSION are not restored by this. */
#define OCI_FO_REAUTH 0x04
/* The lost connection has been noticed and failover is starting; the failing call waits meanwhile. */
#define OCI_FO_BEGIN 0x08
/* An attempt failed. The callback can pause and return OCI_FO_RETRY for another; without a pause
   it would retry in a tight loop. */
#define OCI_FO_ERROR 0x10
/* A return value of the callback, not an event, hence its place far outside the bit values above. */
#define OCI_FO_RETRY 25410

/* Object cache */
#define OCI_DURATION_SESSION 10
/* Type codes are returned by OCI_ATTR_TYPECODE and expected by OCIObjectNew. Attributes of this
   type are held as an OCINumber. */
#define OCI_TYPECODE_NUMBER 2
#define OCI_TYPECODE_DATE 12
/* Shares the number 110 with OCI_ATTR_REF_TDO, which is an attribute and unrelated. */
#define OCI_TYPECODE_REF 110
/* The sign flag of OCINumberFromInt and OCINumberToInt has to match the C variable: the four bytes
   of -1 read as unsigned give 4294967295. */
#define OCI_NUMBER_UNSIGNED 0
/* The value is 2, not 1, so a C++ true must not be passed in its place. */
#define OCI_NUMBER_SIGNED 2
/* Tells OCIDescribeAny that objptr is a pointer to a type descriptor, not a name or a reference. */
#define OCI_OTYPE_PTR 3
/* The kind of object to describe, given in objtyp; together with OCI_OTYPE_PTR it describes an
   OCIType already in memory. */
#define OCI_PTYPE_TYPE 6
#define OCI_IND_NOTNULL 0
/* Marks null on the way in and out. Fetched indicators can have further values: a positive one is
   the full length of a value that was cut to fit the buffer, so a test for "not 0" does not mean
   null. */
#define OCI_IND_NULL (-1)

/* Handle types */
#define OCI_HTYPE_ENV 1
/* Handles travel as void pointers, so the number must name the real type; the compiler cannot
   check the pair. OCIErrorGet takes this one, or OCI_HTYPE_ENV while no error handle exists yet. */
#define OCI_HTYPE_ERROR 2
/* OCIServerVersion also accepts this type, through its hndltype parameter. */
#define OCI_HTYPE_SVCCTX 3
/* Also what OCIParamGet takes as htype to read the select list of an executed or described query. */
#define OCI_HTYPE_STMT 4
/* Seldom allocated by hand, as OCIBindByName makes the handle; the number is needed to set
   attributes such as OCI_ATTR_CHARSET_FORM on it. */
#define OCI_HTYPE_BIND 5
/* Needed in the same way for attributes of a column's define, and returned by OCIStmtGetPieceInfo
   to tell a define from a bind. */
#define OCI_HTYPE_DEFINE 6
#define OCI_HTYPE_DESCRIBE 7
/* The handle type on which OCI_ATTR_FOCBK and OCI_ATTR_TAF_ENABLED are used. */
#define OCI_HTYPE_SERVER 8
/* The handle type that takes OCI_ATTR_USERNAME and OCI_ATTR_PASSWORD. */
#define OCI_HTYPE_SESSION 9
/* A transaction handle is needed for global transactions; an ordinary local one starts by itself
   with the first change. */
#define OCI_HTYPE_TRANS 10
/* Used to read the attributes of the event given to an OCIEventCallback. The client owns that
   handle, so the callback does not free it. */
#define OCI_HTYPE_EVENT 29

/* Descriptor types */
#define OCI_DTYPE_LOB 50
/* Descriptor numbers start at 50, apart from the handle numbers, and belong to OCIDescriptorAlloc
   and OCIDescriptorFree. Passing one to OCIHandleFree is an error. */
#define OCI_DTYPE_SNAP 51
/* Also given to OCIAttrGet as the target type when a column's attributes are read, although the
   target is a descriptor. */
#define OCI_DTYPE_PARAM 53
/* Holds a row identifier in opaque form, which suits both physical and logical row ids. */
#define OCI_DTYPE_ROWID 54
/* For BFILE locators. They are read-only, and the file has to be opened with OCILobFileOpen before
   it is read. */
#define OCI_DTYPE_FILE 56
/* Without a time zone; the number must agree with the SQL type of the bind or define. */
#define OCI_DTYPE_TIMESTAMP 68
/* Keeps the time zone with the value, so OCIDateTimeGetTimeZoneOffset can return it. */
#define OCI_DTYPE_TIMESTAMP_TZ 69
/* Stored in the database's time zone and shown in the session's, so the same row can read
   differently in two sessions. */
#define OCI_DTYPE_TIMESTAMP_LTZ 70

/* LOBs */
#define OCI_ATTR_LOBEMPTY 45
/* The lobtype of OCILobCreateTemporary. Such a LOB takes up temporary space until
   OCILobFreeTemporary or the end of its duration; freeing the locator alone is not enough. */
#define OCI_TEMP_BLOB 1
/* For a character LOB, csid and csfrm of OCILobCreateTemporary matter as well, since they choose
   between CLOB and NCLOB. */
#define OCI_TEMP_CLOB 2
/* The piece argument of OCILobWrite when the whole amount is in one buffer; no callback is needed
   then. */
#define OCI_ONE_PIECE 0
/* Lets OCILobFlushBuffer write the buffered changes and keep the buffer for further use. */
#define OCI_LOB_BUFFER_NOFREE 2

/* Credentials of OCISessionBegin */
#define OCI_CRED_RDBMS 1
/* The operating system or another external service vouches for the user, so no name or password
   has to be set on the session handle. */
#define OCI_CRED_EXT 2

/* Attributes (one number may mean different things on different handle types) */
#define OCI_ATTR_DATA_SIZE 1
/* The internal type code of the column, a ub2. OCIAttrGet writes through an untyped pointer, so
   the variable must have exactly the attribute's size. */
#define OCI_ATTR_DATA_TYPE 2
/* Yields a pointer into the descriptor, not a copy. The text has no terminating zero: its length
   comes through sizep, and it must be copied before the descriptor is freed. */
#define OCI_ATTR_NAME 4
/* An sb2 when read from an executed statement's column but a ub1 from OCIDescribeAny, so one
   variable does not serve both. 0 means that none was declared. */
#define OCI_ATTR_PRECISION 5
/* Signed, since it may be negative: -127 marks a FLOAT, or a NUMBER declared without precision and
   scale. */
#define OCI_ATTR_SCALE 6
/* Nonzero when the column may hold nulls; it says nothing about the value of a row. */
#define OCI_ATTR_IS_NULL 7
/* For columns of a named type; with the schema name it identifies the type for OCITypeByName. */
#define OCI_ATTR_TYPE_NAME 8
/* The same number as OCI_ATTR_ROW_COUNT; the handle type decides which is meant, a parameter
   descriptor here and a statement there. */
#define OCI_ATTR_SCHEMA_NAME 9
/* Accumulates over a query's fetches: with batches of 100 and 230 rows it reads 100, 200, 230. For
   changing statements it is the number of rows affected. */
#define OCI_ATTR_ROW_COUNT 9
/* A finer code than OCI_ATTR_STMT_TYPE, telling for example which object a CREATE makes. It is
   valid after the execution. */
#define OCI_ATTR_SQLFNCODE 10
/* Rows that the client fetches ahead, which saves round trips. Set it on the statement before
   executing. */
#define OCI_ATTR_PREFETCH_ROWS 11
/* Bounds the prefetch in bytes. When both limits are set, whichever is reached first ends it. */
#define OCI_ATTR_PREFETCH_MEMORY 13
/* The upper bound for OCIParamGet, whose positions start at 1: for 3 columns they are 1, 2 and 3. */
#define OCI_ATTR_PARAM_COUNT 18
/* A ub2, available once the statement is prepared, so the caller can choose iters before it
   executes. */
#define OCI_ATTR_STMT_TYPE 24
/* A reference to the column's type, not the type itself: OCIObjectPin turns it into an OCIType
   pointer. */
#define OCI_ATTR_REF_TDO 110
/* Read from a describe handle, it gives the root parameter from which the other attributes are
   reached. */
#define OCI_ATTR_PARAM 124
/* Where in the statement text the server found the error; read it from the statement handle after
   the failed execution. */
#define OCI_ATTR_PARSE_ERROR_OFFSET 129
/* The row number at which a scrollable cursor stands after a fetch. */
#define OCI_ATTR_CURRENT_POSITION 164
/* Just the last fetch, unlike OCI_ATTR_ROW_COUNT: of 230 rows in batches of 100, the third fetch
   gives 30. It tells how many elements of the define arrays are new. */
#define OCI_ATTR_ROWS_FETCHED 197
#define OCI_ATTR_TYPECODE 216
/* The length in characters, where OCI_ATTR_DATA_SIZE counts bytes: a VARCHAR2(10 CHAR) column in a
   four-byte character set has 10 here and 40 there. */
#define OCI_ATTR_CHAR_SIZE 286
/* Set on the environment handle; the function's address is passed as the attribute value itself. */
#define OCI_ATTR_EVTCBK 304
/* The evtctx that the callback gets. Set it before events can arrive, and keep the object alive
   while they can. */
#define OCI_ATTR_EVTCTX 305
/* What the event is about, for example a database, an instance or a node. */
#define OCI_ATTR_HA_SOURCE 401
/* Starts the walk over the server handles that the event affects. */
#define OCI_ATTR_HA_SRVFIRST 403
/* Continues that walk; OCI_ATTR_HA_SRVFIRST has to be read first. */
#define OCI_ATTR_HA_SRVNEXT 404
/* Tells whether a server handle's connection is set up for failover. It is a boolean, so four
   bytes are written. */
#define OCI_ATTR_TAF_ENABLED 405
/* The same number as OCI_ATTR_PRECISION; on a service context it gives the environment. */
#define OCI_ATTR_ENV 5
/* Set on the service context before OCISessionBegin, which needs to know the connection to log on
   to. */
#define OCI_ATTR_SERVER 6
/* Set on the service context after OCISessionBegin; until then statements have no user to run as. */
#define OCI_ATTR_SESSION 7
#define OCI_ATTR_USERNAME 22
/* Like the user name, set with its length in bytes and no terminating zero counted. */
#define OCI_ATTR_PASSWORD 23
/* On a bind or define, the character set of the caller's buffer, a ub2; the client converts
   between it and the database's. */
#define OCI_ATTR_CHARSET_ID 31
/* Chooses the database or the national character set. It has to be set before OCI_ATTR_CHARSET_ID
   on the same handle, because the form affects how the id is taken. */
#define OCI_ATTR_CHARSET_FORM 32
/* Takes the address of an OCIFocbkStruct. */
#define OCI_ATTR_FOCBK 43
/* Counts statements, not bytes, and is set on the service context. */
#define OCI_ATTR_STMTCACHESIZE 176
/* The same number under the name used with the environment handle, where it means the client's own
   character set. */
#define OCI_ATTR_ENV_CHARSET_ID OCI_ATTR_CHARSET_ID
/* The national character set, used for NCHAR, NVARCHAR2 and NCLOB data. */
#define OCI_ATTR_NCHARSET_ID 262
#define OCI_ATTR_ENV_NCHARSET_ID OCI_ATTR_NCHARSET_ID

/* Statement languages */
#define OCI_NTV_SYNTAX 1

/* Character sets that the layer names */
#define OCI_UTF8ID 871
/* Real UTF-8 with up to four bytes per character. OCI_UTF8ID encodes the two surrogates
   separately: U+1F600 takes 4 bytes here and 3 + 3 = 6 there, so the two are not interchangeable. */
#define OCI_AL32UTF8ID 873
/* UTF-16 in the byte order of the client machine, the id for buffers of 16-bit units in memory.
   Lengths passed along with such buffers are mostly in bytes: 5 units are 10 bytes. */
#define OCI_UTF16ID 1000
/* The database's UTF-16, which is big-endian. Naming it for a buffer on a little-endian machine
   would swap the bytes of every unit. */
#define OCI_AL16UTF16ID 2000

/* The exported functions, in the loader's lookup order. */
#define OCI_FUNCTIONS(X)                                                                                               \
    /* OCI 7 */                                                                                                        \
    X(sword, orlon, (Lda_Def * lda, ub1 * hda, OraText * uid, sword uidl, OraText * pswd, sword pswdl, sword audit),   \
      "orlon")                                                                                                         \
    X(sword, ologof, (Lda_Def * lda), "ologof")                                                                        \
    X(sword, oerhms, (Lda_Def * lda, sb2 rcode, OraText * buf, sword bufsiz), "oerhms")                                \
    X(sword, oopen, (Cda_Def * cursor, Lda_Def * lda, OraText * dbn, sword dbnl, sword arsize, OraText * uid,          \
                     sword uidl), "oopen")                                                                             \
    X(sword, oparse, (Cda_Def * cursor, OraText * sqlstm, sb4 sqllen, sword defflg, ub4 lngflg), "oparse")             \
    X(sword, odefin, (Cda_Def * cursor, sword pos, ub1 * buf, sword bufl, sword ftype, sword scale, sb2 * indp,        \
                      OraText * fmt, sword fmtl, sword fmtt, ub2 * rlen, ub2 * rcode), "odefin")                       \
    X(sword, oexfet, (Cda_Def * cursor, ub4 nrows, sword cancel, sword exact), "oexfet")                               \
    X(sword, ofen, (Cda_Def * cursor, sword nrows), "ofen")                                                            \
    X(sword, oflng, (Cda_Def * cursor, sword pos, ub1 * buf, sb4 bufl, sword dtype, ub4 * retl, sb4 offset), "oflng") \
    X(sword, oclose, (Cda_Def * cursor), "oclose")                                                                     \
    X(sword, odescr, (Cda_Def * cursor, sword pos, sb4 * dbsize, sb2 * dbtype, sb1 * cbuf, sb4 * cbufl, sb4 * dsize,   \
                      sb2 * prec, sb2 * scale, sb2 * nullok), "odescr")                                                \
    X(sword, oexec, (Cda_Def * cursor), "oexec")                                                                       \
    X(sword, oexn, (Cda_Def * cursor, sword iters, sword rowoff), "oexn")                                              \
    X(sword, ocom, (Lda_Def * lda), "ocom")                                                                            \
    X(sword, orol, (Lda_Def * lda), "orol")                                                                            \
    X(sword, ocon, (Lda_Def * lda), "ocon")                                                                            \
    X(sword, ocof, (Lda_Def * lda), "ocof")                                                                            \
    X(sword, obreak, (Lda_Def * lda), "obreak")                                                                        \
    X(sword, obndra, (Cda_Def * cursor, OraText * sqlvar, sword sqlvl, ub1 * progv, sword progvl, sword ftype,         \
                      sword scale, sb2 * indp, ub2 * alen, ub2 * arcode, ub4 maxsiz, ub4 * cursiz, OraText * fmt,      \
                      sword fmtl, sword fmtt), "obndra")                                                               \
    X(sword, odessp, (Lda_Def * cursor, OraText * objnam, size_t onlen, ub1 * rsv1, size_t rsv1ln, ub1 * rsv2,         \
                      size_t rsv2ln, ub2 * ovrld, ub2 * pos, ub2 * level, OraText * *argnam, ub2 * arnlen,             \
                      ub2 * dtype, ub1 * defsup, ub1 * mode, ub4 * dtsiz, sb2 * prec, sb2 * scale, ub1 * radix,        \
                      ub4 * spare, ub4 * arrsiz), "odessp")                                                            \
    X(sword, olog, (Lda_Def * lda, ub1 * hda, OraText * uid, sword uidl, OraText * pswd, sword pswdl, OraText * conn,  \
                    sword connl, ub4 mode), "olog")                                                                    \
    X(sword, opinit, (ub4 mode), "opinit")                                                                             \
    /* Environment and handles */                                                                                      \
    X(sword, OCIInitialize, (ub4 mode, void *ctxp, OCIMallocFn malocfp, OCIReallocFn ralocfp, OCIFreeFn mfreefp),      \
      "OCIInitialize")                                                                                                 \
    X(sword, OCIHandleAlloc, (const void *parenth, void **hndlpp, ub4 type, size_t xtramem_sz, void **usrmempp),       \
      "OCIHandleAlloc")                                                                                                \
    X(sword, OCIHandleFree, (void *hndlp, ub4 type), "OCIHandleFree")                                                  \
    X(sword, OCIDescriptorAlloc, (const void *parenth, void **descpp, ub4 type, size_t xtramem_sz, void **usrmempp),   \
      "OCIDescriptorAlloc")                                                                                            \
    X(sword, OCIDescriptorFree, (void *descp, ub4 type), "OCIDescriptorFree")                                          \
    X(sword, OCIEnvInit, (OCIEnv * *envp, ub4 mode, size_t xtramem_sz, void **usrmempp), "OCIEnvInit")                 \
    /* Connection */                                                                                                   \
    X(sword, OCIServerAttach, (OCIServer * srvhp, OCIError * errhp, const OraText *dblink, sb4 dblink_len, ub4 mode),  \
      "OCIServerAttach")                                                                                               \
    X(sword, OCIServerDetach, (OCIServer * srvhp, OCIError * errhp, ub4 mode), "OCIServerDetach")                      \
    X(sword, OCISessionBegin, (OCISvcCtx * svchp, OCIError * errhp, OCISession * usrhp, ub4 credt, ub4 mode),          \
      "OCISessionBegin")                                                                                               \
    X(sword, OCISessionEnd, (OCISvcCtx * svchp, OCIError * errhp, OCISession * usrhp, ub4 mode), "OCISessionEnd")      \
    X(sword, OCILogon, (OCIEnv * envhp, OCIError * errhp, OCISvcCtx * *svchp, const OraText *username, ub4 uname_len,  \
                        const OraText *password, ub4 passwd_len, const OraText *dbname, ub4 dbname_len),               \
      "OCILogon")                                                                                                      \
    X(sword, OCILogoff, (OCISvcCtx * svchp, OCIError * errhp), "OCILogoff")                                            \
    X(sword, OCIPasswordChange, (OCISvcCtx * svchp, OCIError * errhp, const OraText *user_name, ub4 usernm_len,        \
                                 const OraText *opasswd, ub4 opasswd_len, const OraText *npasswd, ub4 npasswd_len,     \
                                 ub4 mode), "OCIPasswordChange")                                                       \
    /* Statements */                                                                                                   \
    X(sword, OCIStmtPrepare, (OCIStmt * stmtp, OCIError * errhp, const OraText *stmt, ub4 stmt_len, ub4 language,      \
                              ub4 mode), "OCIStmtPrepare")                                                             \
    X(sword, OCIBindByName, (OCIStmt * stmtp, OCIBind * *bindp, OCIError * errhp, const OraText *placeholder,          \
                             sb4 placeh_len, void *valuep, sb4 value_sz, ub2 dty, void *indp, ub2 *alenp,              \
                             ub2 *rcodep, ub4 maxarr_len, ub4 *curelep, ub4 mode), "OCIBindByName")                    \
    X(sword, OCIBindObject, (OCIBind * bindp, OCIError * errhp, const OCIType *type, void **pgvpp, ub4 *pvszsp,        \
                             void **indpp, ub4 *indszp), "OCIBindObject")                                              \
    X(sword, OCIStmtGetPieceInfo, (OCIStmt * stmtp, OCIError * errhp, void **hndlpp, ub4 *typep, ub1 *in_outp,         \
                                   ub4 *iterp, ub4 *idxp, ub1 *piecep), "OCIStmtGetPieceInfo")                         \
    X(sword, OCIStmtSetPieceInfo, (void *hndlp, ub4 type, OCIError *errhp, const void *bufp, ub4 *alenp, ub1 piece,    \
                                   const void *indp, ub2 *rcodep), "OCIStmtSetPieceInfo")                              \
    X(sword, OCIStmtExecute, (OCISvcCtx * svchp, OCIStmt * stmtp, OCIError * errhp, ub4 iters, ub4 rowoff,             \
                              const OCISnapshot *snap_in, OCISnapshot *snap_out, ub4 mode), "OCIStmtExecute")          \
    X(sword, OCIDefineByPos, (OCIStmt * stmtp, OCIDefine * *defnp, OCIError * errhp, ub4 position, void *valuep,       \
                              sb4 value_sz, ub2 dty, void *indp, ub2 *rlenp, ub2 *rcodep, ub4 mode), "OCIDefineByPos") \
    X(sword, OCIDefineObject, (OCIDefine * defnp, OCIError * errhp, const OCIType *type, void **pgvpp, ub4 *pvszsp,    \
                               void **indpp, ub4 *indszp), "OCIDefineObject")                                          \
    X(sword, OCIDefineDynamic, (OCIDefine * defnp, OCIError * errhp, void *octxp, OCICallbackDefine ocbfp),            \
      "OCIDefineDynamic")                                                                                              \
    X(sword, OCIStmtFetch, (OCIStmt * stmtp, OCIError * errhp, ub4 nrows, ub2 orientation, ub4 mode), "OCIStmtFetch")  \
    X(sword, OCIDescribeAny, (OCISvcCtx * svchp, OCIError * errhp, void *objptr, ub4 objnm_len, ub1 objptr_typ,        \
                              ub1 info_level, ub1 objtyp, OCIDescribe *dschp), "OCIDescribeAny")                       \
    X(sword, OCIParamGet, (const void *hndlp, ub4 htype, OCIError *errhp, void **parmdpp, ub4 pos), "OCIParamGet")     \
    /* Transactions */                                                                                                 \
    X(sword, OCITransStart, (OCISvcCtx * svchp, OCIError * errhp, uword timeout, ub4 flags), "OCITransStart")          \
    X(sword, OCITransDetach, (OCISvcCtx * svchp, OCIError * errhp, ub4 flags), "OCITransDetach")                       \
    X(sword, OCITransCommit, (OCISvcCtx * svchp, OCIError * errhp, ub4 flags), "OCITransCommit")                       \
    X(sword, OCITransRollback, (OCISvcCtx * svchp, OCIError * errhp, ub4 flags), "OCITransRollback")                   \
    X(sword, OCITransPrepare, (OCISvcCtx * svchp, OCIError * errhp, ub4 flags), "OCITransPrepare")                     \
    X(sword, OCITransForget, (OCISvcCtx * svchp, OCIError * errhp, ub4 flags), "OCITransForget")                       \
    X(sword, OCIErrorGet, (void *hndlp, ub4 recordno, OraText *sqlstate, sb4 *errcodep, OraText *bufp, ub4 bufsiz,     \
                           ub4 type), "OCIErrorGet")                                                                   \
    /* LOBs */                                                                                                         \
    X(sword, OCILobAppend, (OCISvcCtx * svchp, OCIError * errhp, OCILobLocator * dst_locp, OCILobLocator * src_locp),  \
      "OCILobAppend")                                                                                                  \
    X(sword, OCILobAssign, (OCIEnv * envhp, OCIError * errhp, const OCILobLocator *src_locp,                           \
                            OCILobLocator **dst_locpp), "OCILobAssign")                                                \
    X(sword, OCILobCharSetForm, (OCIEnv * envhp, OCIError * errhp, const OCILobLocator *locp, ub1 *csfrm),             \
      "OCILobCharSetForm")                                                                                             \
    X(sword, OCILobCharSetId, (OCIEnv * envhp, OCIError * errhp, const OCILobLocator *locp, ub2 *csid),                \
      "OCILobCharSetId")                                                                                               \
    X(sword, OCILobCopy, (OCISvcCtx * svchp, OCIError * errhp, OCILobLocator * dst_locp, OCILobLocator * src_locp,     \
                          ub4 amount, ub4 dst_offset, ub4 src_offset), "OCILobCopy")                                   \
    X(sword, OCILobDisableBuffering, (OCISvcCtx * svchp, OCIError * errhp, OCILobLocator * locp),                      \
      "OCILobDisableBuffering")                                                                                        \
    X(sword, OCILobEnableBuffering, (OCISvcCtx * svchp, OCIError * errhp, OCILobLocator * locp),                       \
      "OCILobEnableBuffering")                                                                                         \
    X(sword, OCILobErase, (OCISvcCtx * svchp, OCIError * errhp, OCILobLocator * locp, ub4 * amount, ub4 offset),       \
      "OCILobErase")                                                                                                   \
    X(sword, OCILobFileClose, (OCISvcCtx * svchp, OCIError * errhp, OCILobLocator * filep), "OCILobFileClose")         \
    X(sword, OCILobFileExists, (OCISvcCtx * svchp, OCIError * errhp, OCILobLocator * filep, boolean * flag),           \
      "OCILobFileExists")                                                                                              \
    X(sword, OCILobFileGetName, (OCIEnv * envhp, OCIError * errhp, const OCILobLocator *filep, OraText *dir_alias,     \
                                 ub2 *d_length, OraText *filename, ub2 *f_length), "OCILobFileGetName")                \
    X(sword, OCILobFileIsOpen, (OCISvcCtx * svchp, OCIError * errhp, OCILobLocator * filep, boolean * flag),           \
      "OCILobFileIsOpen")                                                                                              \
    X(sword, OCILobFileOpen, (OCISvcCtx * svchp, OCIError * errhp, OCILobLocator * filep, ub1 mode),                   \
      "OCILobFileOpen")                                                                                                \
    X(sword, OCILobFileSetName, (OCIEnv * envhp, OCIError * errhp, OCILobLocator * *filepp, const OraText *dir_alias,  \
                                 ub2 d_length, const OraText *filename, ub2 f_length), "OCILobFileSetName")            \
    X(sword, OCILobFlushBuffer, (OCISvcCtx * svchp, OCIError * errhp, OCILobLocator * locp, ub4 flag),                 \
      "OCILobFlushBuffer")                                                                                             \
    X(sword, OCILobGetLength, (OCISvcCtx * svchp, OCIError * errhp, OCILobLocator * locp, ub4 * lenp),                 \
      "OCILobGetLength")                                                                                               \
    X(sword, OCILobLoadFromFile, (OCISvcCtx * svchp, OCIError * errhp, OCILobLocator * dst_locp,                       \
                                  OCILobLocator * src_filep, ub4 amount, ub4 dst_offset, ub4 src_offset),              \
      "OCILobLoadFromFile")                                                                                            \
    X(sword, OCILobLocatorIsInit, (OCIEnv * envhp, OCIError * errhp, const OCILobLocator *locp,                        \
                                   boolean *is_initialized), "OCILobLocatorIsInit")                                    \
    X(sword, OCILobRead, (OCISvcCtx * svchp, OCIError * errhp, OCILobLocator * locp, ub4 * amtp, ub4 offset,           \
                          void *bufp, ub4 bufl, void *ctxp, OCICallbackLobRead cbfp, ub2 csid, ub1 csfrm),             \
      "OCILobRead")                                                                                                    \
    X(sword, OCILobTrim, (OCISvcCtx * svchp, OCIError * errhp, OCILobLocator * locp, ub4 newlen), "OCILobTrim")        \
    X(sword, OCILobWrite, (OCISvcCtx * svchp, OCIError * errhp, OCILobLocator * locp, ub4 * amtp, ub4 offset,          \
                           void *bufp, ub4 buflen, ub1 piece, void *ctxp, OCICallbackLobWrite cbfp, ub2 csid,          \
                           ub1 csfrm), "OCILobWrite")                                                                  \
    /* Miscellaneous */                                                                                                \
    X(sword, OCIBreak, (void *hndlp, OCIError *errhp), "OCIBreak")                                                     \
    X(sword, OCIServerVersion, (void *hndlp, OCIError *errhp, OraText *bufp, ub4 bufsz, ub1 hndltype),                 \
      "OCIServerVersion")                                                                                              \
    X(sword, OCIAttrGet, (const void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 *sizep, ub4 attrtype,           \
                          OCIError *errhp), "OCIAttrGet")                                                              \
    X(sword, OCIAttrSet, (void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 size, ub4 attrtype,                   \
                          OCIError *errhp), "OCIAttrSet")                                                              \
    X(sword, OCISvcCtxToLda, (OCISvcCtx * svchp, OCIError * errhp, Lda_Def * ldap), "OCISvcCtxToLda")                  \
    X(sword, OCILdaToSvcCtx, (OCISvcCtx * *svchpp, OCIError * errhp, Lda_Def * ldap), "OCILdaToSvcCtx")                \
    /* Objects */                                                                                                      \
    X(sword, OCIObjectUnpin, (OCIEnv * env, OCIError * err, void *object), "OCIObjectUnpin")                           \
    X(sword, OCIObjectLock, (OCIEnv * env, OCIError * err, void *object), "OCIObjectLock")                             \
    X(sword, OCIObjectMarkUpdate, (OCIEnv * env, OCIError * err, void *object), "OCIObjectMarkUpdate")                 \
    X(sword, OCIObjectUnmark, (OCIEnv * env, OCIError * err, void *object), "OCIObjectUnmark")                         \
    X(sword, OCIObjectMarkDelete, (OCIEnv * env, OCIError * err, void *instance), "OCIObjectMarkDelete")               \
    X(sword, OCIObjectFlush, (OCIEnv * env, OCIError * err, void *object), "OCIObjectFlush")                           \
    X(sword, OCIObjectCopy, (OCIEnv * env, OCIError * err, const OCISvcCtx *svc, void *source, void *null_source,      \
                             void *target, void *null_target, OCIType *tdo, OCIDuration duration, ub1 option),         \
      "OCIObjectCopy")                                                                                                 \
    X(sword, OCIObjectGetTypeRef, (OCIEnv * env, OCIError * err, void *instance, OCIRef *type_ref),                    \
      "OCIObjectGetTypeRef")                                                                                           \
    X(sword, OCIObjectGetObjectRef, (OCIEnv * env, OCIError * err, void *object, OCIRef *object_ref),                  \
      "OCIObjectGetObjectRef")                                                                                         \
    X(sword, OCIObjectGetInd, (OCIEnv * env, OCIError * err, void *instance, void **null_struct), "OCIObjectGetInd")   \
    X(sword, OCIObjectExists, (OCIEnv * env, OCIError * err, void *ins, boolean *exist), "OCIObjectExists")            \
    X(sword, OCIObjectIsLocked, (OCIEnv * env, OCIError * err, void *ins, boolean *lock), "OCIObjectIsLocked")         \
    X(sword, OCIObjectIsDirty, (OCIEnv * env, OCIError * err, void *ins, boolean *dirty), "OCIObjectIsDirty")          \
    X(sword, OCIObjectRefresh, (OCIEnv * env, OCIError * err, void *object), "OCIObjectRefresh")                       \
    X(sword, OCIObjectPinTable, (OCIEnv * env, OCIError * err, const OCISvcCtx *svc, const OraText *schema_name,       \
                                 ub4 s_n_length, const OraText *object_name, ub4 o_n_length,                           \
                                 const OCIRef *scope_obj_ref, OCIDuration pin_duration, void **object),                \
      "OCIObjectPinTable")                                                                                             \
    X(sword, OCIObjectNew, (OCIEnv * env, OCIError * err, const OCISvcCtx *svc, OCITypeCode typecode, OCIType *tdo,    \
                            void *table, OCIDuration duration, boolean value, void **instance), "OCIObjectNew")        \
    X(sword, OCIObjectPin, (OCIEnv * env, OCIError * err, OCIRef * object_ref, OCIComplexObject * corhdl,              \
                            OCIPinOpt pin_option, OCIDuration pin_duration, OCILockOpt lock_option, void **object),    \
      "OCIObjectPin")                                                                                                  \
    X(sword, OCIObjectFree, (OCIEnv * env, OCIError * err, void *instance, ub2 flags), "OCIObjectFree")                \
    X(sword, OCITypeByName, (OCIEnv * env, OCIError * err, const OCISvcCtx *svc, const OraText *schema_name,           \
                             ub4 s_length, const OraText *type_name, ub4 t_length, const OraText *version_name,         \
                             ub4 v_length, OCIDuration pin_duration, OCITypeGetOpt get_option, OCIType **tdo),         \
      "OCITypeByName")                                                                                                 \
    X(sword, OCIObjectGetAttr, (OCIEnv * env, OCIError * err, void *instance, void *null_struct, OCIType *tdo,         \
                                const OraText **names, const ub4 *lengths, const ub4 name_count, const ub4 *indexes,   \
                                const ub4 index_count, OCIInd *attr_null_status, void **attr_null_struct,              \
                                void **attr_value, OCIType **attr_tdo), "OCIObjectGetAttr")                            \
    X(sword, OCIObjectSetAttr, (OCIEnv * env, OCIError * err, void *instance, void *null_struct, OCIType *tdo,         \
                                const OraText **names, const ub4 *lengths, const ub4 name_count, const ub4 *indexes,   \
                                const ub4 index_count, const OCIInd null_status, const void *attr_null_struct,         \
                                const void *attr_value), "OCIObjectSetAttr")                                           \
    /* Object values */                                                                                                \
    X(OraText *, OCIStringPtr, (OCIEnv * env, const OCIString *vs), "OCIStringPtr")                                    \
    X(ub4, OCIStringSize, (OCIEnv * env, const OCIString *vs), "OCIStringSize")                                        \
    X(sword, OCIStringAssignText, (OCIEnv * env, OCIError * err, const OraText *rhs, ub4 rhs_len, OCIString **lhs),    \
      "OCIStringAssignText")                                                                                           \
    X(sword, OCINumberFromInt, (OCIError * err, const void *inum, uword inum_length, uword inum_s_flag,                \
                                OCINumber *number), "OCINumberFromInt")                                                \
    X(sword, OCINumberToInt, (OCIError * err, const OCINumber *number, uword rsl_length, uword rsl_flag, void *rsl),   \
      "OCINumberToInt")                                                                                                \
    X(sword, OCINumberFromReal, (OCIError * err, const void *rnum, uword rnum_length, OCINumber *number),              \
      "OCINumberFromReal")                                                                                             \
    X(sword, OCINumberToReal, (OCIError * err, const OCINumber *number, uword rsl_length, void *rsl),                  \
      "OCINumberToReal")                                                                                               \
    X(sword, OCINumberToText, (OCIError * err, const OCINumber *number, const OraText *fmt, ub4 fmt_length,            \
                               const OraText *nls_params, ub4 nls_p_length, ub4 *buf_size, OraText *buf),              \
      "OCINumberToText")                                                                                               \
    X(sword, OCINumberFromText, (OCIError * err, const OraText *str, ub4 str_length, const OraText *fmt,               \
                                 ub4 fmt_length, const OraText *nls_params, ub4 nls_p_length, OCINumber *number),      \
      "OCINumberFromText")                                                                                             \
    X(ub1 *, OCIRawPtr, (OCIEnv * env, const OCIRaw *raw), "OCIRawPtr")                                                \
    X(ub4, OCIRawSize, (OCIEnv * env, const OCIRaw *raw), "OCIRawSize")                                                \
    X(sword, OCIRawAssignBytes, (OCIEnv * env, OCIError * err, const ub1 *rhs, ub4 rhs_len, OCIRaw **lhs),             \
      "OCIRawAssignBytes")                                                                                             \
    X(sword, OCIRefAssign, (OCIEnv * env, OCIError * err, const OCIRef *source, OCIRef **target), "OCIRefAssign")      \
    X(void, OCIRefClear, (OCIEnv * env, OCIRef * ref), "OCIRefClear")                                                  \
    X(boolean, OCIRefIsNull, (OCIEnv * env, const OCIRef *ref), "OCIRefIsNull")                                        \
    X(sword, OCIRefFromHex, (OCIEnv * env, OCIError * err, const OCISvcCtx *svc, const OraText *hex, ub4 length,       \
                             OCIRef **ref), "OCIRefFromHex")                                                           \
    X(ub4, OCIRefHexSize, (OCIEnv * env, const OCIRef *ref), "OCIRefHexSize")                                          \
    X(sword, OCIRefToHex, (OCIEnv * env, OCIError * err, const OCIRef *ref, OraText *hex, ub4 *hex_length),            \
      "OCIRefToHex")                                                                                                   \
    X(sword, OCICollSize, (OCIEnv * env, OCIError * err, const OCIColl *coll, sb4 *size), "OCICollSize")               \
    X(sword, OCICollTrim, (OCIEnv * env, OCIError * err, sb4 trim_num, OCIColl *coll), "OCICollTrim")                  \
    X(sb4, OCICollMax, (OCIEnv * env, const OCIColl *coll), "OCICollMax")                                              \
    X(sword, OCICollGetElem, (OCIEnv * env, OCIError * err, const OCIColl *coll, sb4 index, boolean *exists,           \
                              void **elem, void **elemind), "OCICollGetElem")                                          \
    X(sword, OCICollAssignElem, (OCIEnv * env, OCIError * err, sb4 index, const void *elem, const void *elemind,       \
                                 OCIColl *coll), "OCICollAssignElem")                                                  \
    X(sword, OCICollAppend, (OCIEnv * env, OCIError * err, const void *elem, const void *elemind, OCIColl *coll),      \
      "OCICollAppend")                                                                                                 \
    X(sword, OCITableDelete, (OCIEnv * env, OCIError * err, sb4 index, OCITable *tbl), "OCITableDelete")               \
    X(sword, OCICacheFlush, (OCIEnv * env, OCIError * err, const OCISvcCtx *svc, void *context, OCICacheFlushGet get,  \
                             OCIRef **ref), "OCICacheFlush")                                                           \
    /* External procedures */                                                                                          \
    X(sword, OCIExtProcGetEnv, (OCIExtProcContext * with_context, OCIEnv * *envh, OCISvcCtx * *svch,                   \
                                OCIError * *errh), "ociepgoe")                                                         \
    X(sword, OCIExtProcRaiseExcpWithMsg, (OCIExtProcContext * with_context, int error_number, OraText *error_message,  \
                                          size_t len), "ociepmsg")                                                     \
    /* Later additions */                                                                                              \
    X(sword, OCIEnvCreate, (OCIEnv * *envp, ub4 mode, void *ctxp, OCIMallocFn malocfp, OCIReallocFn ralocfp,           \
                            OCIFreeFn mfreefp, size_t xtramem_sz, void **usrmempp), "OCIEnvCreate")                    \
    X(sword, OCILobCreateTemporary, (OCISvcCtx * svchp, OCIError * errhp, OCILobLocator * locp, ub2 csid, ub1 csfrm,    \
                                     ub1 lobtype, boolean cache, OCIDuration duration), "OCILobCreateTemporary")       \
    X(sword, OCILobFreeTemporary, (OCISvcCtx * svchp, OCIError * errhp, OCILobLocator * locp),                         \
      "OCILobFreeTemporary")                                                                                           \
    X(sword, OCILobIsTemporary, (OCIEnv * envp, OCIError * errhp, OCILobLocator * locp, boolean * is_temporary),       \
      "OCILobIsTemporary")                                                                                             \
    X(sword, OCIDateTimeToText, (void *hndl, OCIError *err, const OCIDateTime *date, const OraText *fmt,               \
                                 ub1 fmt_length, ub1 fsprec, const OraText *lang_name, size_t lang_length,             \
                                 ub4 *buf_size, OraText *buf), "OCIDateTimeToText")                                    \
    X(sword, OCIDateTimeFromText, (void *hndl, OCIError *err, const OraText *date_str, size_t dstr_length,             \
                                   const OraText *fmt, ub1 fmt_length, const OraText *lang_name, size_t lang_length,   \
                                   OCIDateTime *datetime), "OCIDateTimeFromText")                                      \
    X(sword, OCIDateTimeGetDate, (void *hndl, OCIError *err, const OCIDateTime *datetime, sb2 *yr, ub1 *mnth,          \
                                  ub1 *dy), "OCIDateTimeGetDate")                                                      \
    X(sword, OCIDateTimeGetTime, (void *hndl, OCIError *err, OCIDateTime *datetime, ub1 *hr, ub1 *mm, ub1 *ss,         \
                                  ub4 *fsec), "OCIDateTimeGetTime")                                                    \
    X(sword, OCIDateTimeConstruct, (void *hndl, OCIError *err, OCIDateTime *datetime, sb2 yr, ub1 mnth, ub1 dy,        \
                                    ub1 hr, ub1 mm, ub1 ss, ub4 fsec, OraText *timezone, size_t timezone_length),      \
      "OCIDateTimeConstruct")                                                                                          \
    X(sword, OCIDateTimeAssign, (void *hndl, OCIError *err, const OCIDateTime *from, OCIDateTime *to),                 \
      "OCIDateTimeAssign")                                                                                             \
    X(sword, OCIDateTimeGetTimeZoneOffset, (void *hndl, OCIError *err, const OCIDateTime *datetime, sb1 *hour,         \
                                            sb1 *min), "OCIDateTimeGetTimeZoneOffset")                                 \
    X(sword, OCIStmtFetch2, (OCIStmt * stmtp, OCIError * errhp, ub4 nrows, ub2 orientation, sb4 scrollOffset,          \
                             ub4 mode), "OCIStmtFetch2")                                                               \
    X(sword, OCIStmtPrepare2, (OCISvcCtx * svchp, OCIStmt * *stmtp, OCIError * errhp, const OraText *stmt,             \
                               ub4 stmt_len, const OraText *key, ub4 key_len, ub4 language, ub4 mode),                 \
      "OCIStmtPrepare2")                                                                                               \
    X(sword, OCIStmtRelease, (OCIStmt * stmtp, OCIError * errhp, const OraText *key, ub4 key_len, ub4 mode),           \
      "OCIStmtRelease")

/* Prototypes of the exports, for a library that implements them. */
#define OCI_DECLARE_PROTOTYPE(Ret, Name, Params, Export) Ret Name Params;

#ifdef __cplusplus
}
#endif

#endif /* ZP_OCIMINIMAL_H */
