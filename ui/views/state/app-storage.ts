// The storage layer as the main view sees it.
import { storage } from '../../storage';
import { viewStorageOf } from './storage-adapter';

export const appStorage = viewStorageOf(storage);
