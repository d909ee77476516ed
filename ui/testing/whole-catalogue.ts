// The shipped catalogue with every category in, as the interface has it once the later categories
// arrived: what tests compare against.
import { buildCatalogue } from '../catalogue/build';
import { PREPARED_TABLE } from '../catalogue/generated/prepared-table-data';

export const wholeCatalogue = buildCatalogue(PREPARED_TABLE);
