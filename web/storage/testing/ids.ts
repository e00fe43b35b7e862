/** A lock id for tests. */
export const LOCK = '0f8fad5b-d9cb-469f-a165-70867728950e';
/** A UUID no record of a test has. */
export const UNKNOWN = '6f1c1d7e-3c1f-4a55-9d51-0c0a5a3e9b11';
