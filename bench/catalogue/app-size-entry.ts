// Stands for the interface's use of the catalogue, to measure what the catalogue adds to the script.
import { catalogue } from '../../ui/catalogue/index';

(globalThis as { catalogueSize?: number }).catalogueSize = catalogue.records.length;
